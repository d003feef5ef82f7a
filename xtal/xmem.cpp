// Memory: what the heap may hold, what grows inside an object charged and counted like
// an allocation, and the collection at the limit before out of memory (the check every
// allocation passes, and AllocObject, are inline in xvm.h).
#include "xvm.h"

#include <algorithm>

namespace xtal {

namespace {

// What the heap may still take once it collected at the limit. Outside every script call
// the host's own values (a wrapper, a string, a compile) may pass the limit by the
// reserve: a script that filled the heap does not stop the host from making the next call.
size_t Room(const VM& vm)
{
    size_t limit = vm.memoryLimit + (vm.nativeDepth == 0 ? kHostReserve : 0);
    return limit - std::min(vm.bytes, limit);
}

} // namespace

void GrowPins(VM& vm)
{
    vm.pins.resize(vm.pins.empty() ? 256 : vm.pins.size() * 2);
}

void AccountAtLimit(VM& vm, size_t size)
{
    CollectAtLimit(vm);
    if (vm.memoryLimit && size > Room(vm)) {
        RaiseFatal(vm, MSG_OUT_OF_MEMORY);
    }
}

void ChargeMemory(VM& vm, size_t bytes)
{
    Account(vm, bytes, 0, bytes);
}

void ChargeText(VM& vm, size_t total, size_t appended)
{
    if (vm.memoryLimit && !vm.shuttingDown && total > vm.memoryLimit - std::min(vm.bytes, vm.memoryLimit)) {
        CollectAtLimit(vm);
        if (total > Room(vm)) {
            RaiseFatal(vm, MSG_OUT_OF_MEMORY);
        }
    }
    ChargeWork(vm, appended * kUnitsPerTextByte + (total >= kFreshBlockBytes ? appended * kUnitsPerFreshByte : 0));
}

void GrowObject(VM& vm, Obj* o, size_t bytes)
{
    Account(vm, bytes, 0, o->bytes + bytes);
    o->bytes += static_cast<uint32_t>(bytes);
    vm.bytes += bytes;
}

void ShrinkObject(VM& vm, Obj* o, size_t bytes)
{
    // Never below what was counted: the compiler fills some arrays without a charge.
    if (bytes > o->bytes) {
        bytes = o->bytes;
    }
    o->bytes -= static_cast<uint32_t>(bytes);
    vm.bytes -= bytes;
}

void GrowArray(VM& vm, ArrayObj* a, size_t more)
{
    GrowObject(vm, a, more * sizeof(Value));
}

void ShrinkArray(VM& vm, ArrayObj* a, size_t fewer)
{
    ShrinkObject(vm, a, fewer * sizeof(Value));
}

} // namespace xtal
