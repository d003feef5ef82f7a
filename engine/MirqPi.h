// The two values of pi the program computes with. They are one float step apart, and the
// angles written to replays and drawn on the screen depend on which one a formula uses.
#pragma once

const float MIRQ_PI = 3.1415927f;          // the float nearest pi
const float MIRQ_PI_ROUNDED = 3.141593f;   // pi to six places: one step above MIRQ_PI
