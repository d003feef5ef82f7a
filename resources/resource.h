// Resource numbers of the program.
#pragma once

#define IDI_VRKTICON 101
