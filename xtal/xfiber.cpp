// Fibers: a fiber runs on the interpreter's stack above the frame that resumed it. A
// yield moves its frames, registers and handlers into the fiber object; the next resume
// moves them back above that call, wherever it is, so a fiber made in one host call can
// go on in the next.
#include "xvm.h"

namespace xtal {

namespace {

// What the fiber's saved stack costs the heap, counted as it grows and given back when it ends.
size_t SavedBytes(const FiberObj* f)
{
    return f->regs.capacity() * sizeof(Value) + f->frames.capacity() * sizeof(SavedFrame) +
        f->handlers.capacity() * sizeof(SavedHandler);
}

void ClearSaved(VM& vm, FiberObj* f)
{
    size_t had = SavedBytes(f);
    std::vector<Value>().swap(f->regs);
    std::vector<SavedFrame>().swap(f->frames);
    std::vector<SavedHandler>().swap(f->handlers);
    ShrinkObject(vm, f, had);
}

// A switch moves the fiber's registers, frames and handlers one by one: charged before
// it, by their bytes, so that a fiber suspended deep with many locals costs what it moves.
// The few of a shallow fiber go with the switch's own step. A yield charges every handler
// set, the fiber's and those of the frames below it: more than it moves, never less.
const size_t kMovedWithTheStep = 32;

XTAL_COLD void ChargeMoved(VM& vm, size_t regs, size_t frames, size_t handlers)
{
    ChargeWork(vm, (regs * sizeof(Value) + frames * sizeof(SavedFrame) + handlers * sizeof(SavedHandler)) * kUnitsPerByte);
}

void Start(VM& vm, FiberObj* f)
{
    f->resumer = vm.fiber;
    vm.fiber = f;
    f->state = FS_RUNNING;
}

} // namespace

bool ResumeFiber(VM& vm, FiberObj* f, Value* slot, int nargs, uint32_t flags)
{
    if (f->state == FS_RUNNING) {
        Raise(vm, vm.runtimeErrorClass, MSG_FIBER_RUNNING);
    }
    if (f->state == FS_DEAD) {
        *slot = Value::Undefined();
        return false;
    }
    // Resumed from C++, the fiber runs in an interpreter entry of its own.
    int32_t depth = vm.nativeDepth + ((flags & FF_ENTRY) ? 1 : 0);
    Value* base = slot + 1;
    if (f->state == FS_NEW) {
        // The first resume's arguments are the parameters; any beyond them go unused.
        ClosureObj* body = f->body;
        if (nargs > body->proto->nparams && !body->proto->variadic) {
            nargs = body->proto->nparams;
        }
        PrepareArgs(vm, body->proto, base, nargs);
        f->bottom = vm.nframes;
        f->depth = depth;
        PushFrame(vm, body, base, body->thisv, flags | FF_FIBER);
        Start(vm, f);
        return true;
    }
    // The value the suspended yield gives: nothing, the argument, or all of them.
    Value given = nargs == 0 ? Value::Undefined() : base[0];
    if (nargs > 1) {
        given = Value::Object(T_VALUES, NewValues(vm, base, static_cast<uint32_t>(nargs)));
    }
    size_t nregs = f->regs.size();
    if (vm.nframes + static_cast<int>(f->frames.size()) > kMaxFrames || base + nregs + 1 > vm.stackEnd) {
        Raise(vm, vm.runtimeErrorClass, MSG_CALL_DEPTH);
    }
    if (nregs + f->frames.size() > kMovedWithTheStep) {
        ChargeMoved(vm, nregs, f->frames.size(), f->handlers.size());
    }
    for (size_t i = 0; i < nregs; ++i) {
        base[i] = f->regs[i];
    }
    if (base + nregs > vm.stackHigh) {
        vm.stackHigh = base + nregs;
    }
    f->bottom = vm.nframes;
    f->depth = depth;
    for (const SavedFrame& sf : f->frames) {
        Frame& fr = vm.frames[vm.nframes++];
        fr.cl = sf.cl;
        fr.pc = sf.pc;
        fr.base = base + sf.base;
        fr.thisv = sf.thisv;
        fr.flags = sf.flags;
    }
    vm.frames[f->bottom].flags |= flags | FF_FIBER;
    for (const SavedHandler& sh : f->handlers) {
        Handler h;
        h.frame = f->bottom + sh.frame;
        h.pc = sh.pc;
        h.reg = sh.reg;
        vm.handlers.push_back(h);
    }
    vm.frames[vm.nframes - 1].base[f->resumeReg] = given;
    Start(vm, f);
    return true;
}

bool YieldFiber(VM& vm, const Value& v, int resumeReg)
{
    FiberObj* f = vm.fiber;
    if (!f) {
        Raise(vm, vm.runtimeErrorClass, MSG_YIELD_OUTSIDE_FIBER);
    }
    // A C++ caller between the fiber's frames and this one could not be resumed later.
    if (vm.nativeDepth != f->depth) {
        Raise(vm, vm.runtimeErrorClass, MSG_YIELD_ACROSS_NATIVE);
    }
    const Frame& top = vm.frames[vm.nframes - 1];
    Value* base = vm.frames[f->bottom].base;
    Value* end = top.base + top.cl->proto->maxRegs;
    size_t nregs = static_cast<size_t>(end - base);
    size_t nframes = static_cast<size_t>(vm.nframes - f->bottom);
    if (nregs + nframes > kMovedWithTheStep) {
        ChargeMoved(vm, nregs, nframes, vm.handlers.size());
    }
    size_t had = SavedBytes(f);
    f->regs.assign(base, end);
    f->frames.clear();
    for (int i = f->bottom; i < vm.nframes; ++i) {
        const Frame& fr = vm.frames[i];
        SavedFrame sf;
        sf.cl = fr.cl;
        sf.pc = fr.pc;
        sf.base = static_cast<uint32_t>(fr.base - base);
        sf.thisv = fr.thisv;
        sf.flags = fr.flags & ~(FF_ENTRY | FF_FIBER);
        f->frames.push_back(sf);
    }
    // The fiber's handlers are the newest ones: they were set since it was resumed.
    size_t first = vm.handlers.size();
    while (first > 0 && vm.handlers[first - 1].frame >= f->bottom) {
        --first;
    }
    f->handlers.clear();
    for (size_t i = first; i < vm.handlers.size(); ++i) {
        SavedHandler sh;
        sh.frame = vm.handlers[i].frame - f->bottom;
        sh.pc = vm.handlers[i].pc;
        sh.reg = vm.handlers[i].reg;
        f->handlers.push_back(sh);
    }
    size_t now = SavedBytes(f);
    if (now > had) {
        GrowObject(vm, f, now - had);
    }
    vm.handlers.resize(first);
    bool entry = (vm.frames[f->bottom].flags & FF_ENTRY) != 0;
    f->resumeReg = static_cast<uint8_t>(resumeReg);
    f->state = FS_SUSPENDED;
    vm.nframes = f->bottom;
    vm.fiber = f->resumer;
    f->resumer = nullptr;
    base[-1] = v;
    return entry;
}

void FinishFiber(VM& vm)
{
    FiberObj* f = vm.fiber;
    f->state = FS_DEAD;
    vm.fiber = f->resumer;
    f->resumer = nullptr;
    ClearSaved(vm, f);
}

void DropFrames(VM& vm, int n)
{
    vm.nframes = n;
    while (vm.fiber && vm.fiber->bottom >= n) {
        FinishFiber(vm);
    }
}

void ResetFiber(VM& vm, FiberObj* f, bool halt)
{
    if (f->state == FS_RUNNING) {
        Raise(vm, vm.runtimeErrorClass, MSG_FIBER_RUNNING);
    }
    ClearSaved(vm, f);
    f->state = halt ? FS_DEAD : FS_NEW;
}

} // namespace xtal
