// Deletes what an owner's pointer holds and clears the pointer, so that a second release
// (Release, then the destructor or an exit path) finds nothing to delete.
#pragma once

template <class T>
void VRKTDeleteAndClear(T*& p)
{
    delete p;
    p = nullptr;
}
