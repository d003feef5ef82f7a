// The stage's play field: the strip of the 800 x 600 picture that the stage's objects move
// in, 500 pixels wide and the full height. The frame shows only this strip in the stage
// scenes; shots, bullets and items leave play a margin beyond its edges.
#pragma once

struct VRKTScreenRect {
    float left, top, right, bottom;
};

const VRKTScreenRect VRKTPlayField = { 150.0f, 0.0f, 650.0f, 600.0f };

// Whether a screen point lies in the play field grown by a margin on each side. Written as
// the inside test, so that a point that is not a number lies outside.
inline bool VRKTInPlayField(const float* screen, float marginX, float marginY)
{
    return screen[0] >= VRKTPlayField.left - marginX && screen[0] <= VRKTPlayField.right + marginX &&
           screen[1] >= VRKTPlayField.top - marginY && screen[1] <= VRKTPlayField.bottom + marginY;
}
