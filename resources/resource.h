// Resource numbers of the program.
#pragma once

#define IDI_VRKTICON 101
#define IDI_VRKTFONT 102
#define IDI_CINEFONT 103
