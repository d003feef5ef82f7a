// Classes, instances, member lookup, classes built by code and bound (game-side) classes.
#include "xvm.h"

#include <algorithm>
#include <cstring>

namespace xtal {

// ======================================================================================
// Classes, bases and instance layout
// ======================================================================================

ClassObj* ClassOf(VM& vm, const Value& v)
{
    // Instances and bound objects carry their own class. A closure gets one of three shared
    // classes, chosen by its proto's kind. Any other tag is looked up in the classOf table, and a
    // null entry there falls back to anyClass.
    switch (v.tag) {
    case T_INSTANCE:
        return v.Inst()->klass;
    case T_BOUND:
        return v.Bnd()->klass;
    case T_CLOSURE:
        switch (v.Clo()->proto->kind) {
        case PK_METHOD: return vm.methodClass;
        case PK_LAMBDA: return vm.lambdaClass;
        default: return vm.funClass;
        }
    default:
        return vm.classOf[v.tag] ? vm.classOf[v.tag] : vm.anyClass;
    }
}

const char* TypeName(VM& vm, const Value& v)
{
    // A class or module value names itself here, not its own class. Without a name, the name of
    // the class it belongs to is used, and "?" when that is missing too.
    if (v.tag == T_CLASS && v.Cls()->name) {
        return v.Cls()->name->data;
    }
    if (v.tag == T_MODULE && v.Mod()->name) {
        return v.Mod()->name->data;
    }
    ClassObj* c = ClassOf(vm, v);
    return c && c->name ? c->name->data : "?";
}

bool IsSubclass(const ClassObj* cls, const ClassObj* base)
{
    // The mro starts with cls itself, so a class counts as a subclass of itself. The scan costs
    // one probe per ancestor.
    for (const ClassObj* c : cls->mro) {
        if (c == base) {
            return true;
        }
    }
    return false;
}

// The ancestors of the bases, each once, in the order first met: marked while the list
// is made, so that making a class costs what its bases list, not the square of it.
void SetBases(ClassObj* c, const std::vector<ClassObj*>& bases)
{
    // depth is one more than the deepest base, so a class with no bases has depth 1. most is an
    // upper bound on the mro size: c itself plus every base's whole mro. Example: bases A (mro A,
    // Root) and B (mro B, Root) give most = 5, and the mro comes out as c, A, Root, B, with Root
    // kept only where it is first met.
    c->bases = bases;
    c->base = bases.empty() ? nullptr : bases[0];
    c->depth = 1;
    size_t most = 1;
    for (ClassObj* b : bases) {
        c->depth = std::max(c->depth, b->depth + 1);
        most += b->mro.size();
    }
    // Reserved first: nothing below throws while a mark is set.
    c->mro.clear();
    c->mro.reserve(most);
    c->mro.push_back(c);
    c->seen = 1;
    for (ClassObj* b : bases) {
        for (ClassObj* x : b->mro) {
            if (!x->seen) {
                x->seen = 1;
                c->mro.push_back(x);
            }
        }
    }
    // Every marked class is in the mro, because c and each class pushed were marked together.
    // Clearing them here leaves all flags at zero. A flag left set would make the next SetBases or
    // LayOut skip that class.
    for (ClassObj* x : c->mro) {
        x->seen = 0;
    }
    // The first base's layout stays as it is, so its code finds its variables where it always does.
    c->ivarBase = c->base ? c->base->ivarTotal : 0;
    // The extras copied from the first base keep that base's other ancestors at the offsets its
    // own code already uses.
    c->extras = c->base ? c->base->extras : std::vector<std::pair<ClassObj*, uint32_t>>();
    LayOut(c);
}

namespace {

// Marks (or clears) the classes whose variables already have a place in an instance of c.
void MarkPlaced(ClassObj* c, uint8_t mark)
{
    // The placed classes are c's first-base chain plus every class in its extras list; nothing
    // else is marked.
    for (ClassObj* x = c; x; x = x->base) {
        x->seen = mark;
    }
    for (const auto& e : c->extras) {
        e.first->seen = mark;
    }
}

} // namespace

void LayOut(ClassObj* c)
{
    // The extras are cut back to the entries inherited from the first base. Those are kept because
    // ivarBase already lies past them, and the rest are rebuilt below, so a second call does not
    // add them twice.
    c->ivarTotal = c->ivarBase + c->ivarCount;
    c->extras.resize(c->base ? c->base->extras.size() : 0);
    // With one base or none, every ancestor already lies on the first-base chain or in the
    // inherited extras.
    if (c->bases.size() < 2) {
        return;
    }
    size_t most = c->extras.size();
    for (size_t k = 1; k < c->bases.size(); ++k) {
        most += c->bases[k]->mro.size();
    }
    c->extras.reserve(most);
    MarkPlaced(c, 1);
    // Each ancestor of the second and later bases that has no place yet gets a block at the
    // current end. Example: C(A, B), where A's instances hold 2 variables and C declares 1:
    // ivarBase = 2 and ivarTotal = 3. B (2 variables, its Root already on A's chain) then gets the
    // entry (B, 3), and ivarTotal becomes 5.
    for (size_t k = 1; k < c->bases.size(); ++k) {
        for (ClassObj* x : c->bases[k]->mro) {
            if (!x->seen) {
                x->seen = 1;
                c->extras.emplace_back(x, c->ivarTotal);
                c->ivarTotal += x->ivarCount;
            }
        }
    }
    MarkPlaced(c, 0);
}

int64_t IvarStart(const ClassObj* cls, const ClassObj* owner)
{
    // On the first-base chain an owner's block starts at its own ivarBase, the same in every
    // subclass. Any other ancestor's start is the offset LayOut recorded for this cls. The result
    // is -1 when owner is not an ancestor of cls at all.
    for (const ClassObj* c = cls; c; c = c->base) {
        if (c == owner) {
            return owner->ivarBase;
        }
    }
    for (const auto& e : cls->extras) {
        if (e.first == owner) {
            return e.second;
        }
    }
    return -1;
}

int64_t FindIvarStart(VM& vm, const ClassObj* cls, const ClassObj* owner)
{
    // The walk may look at every ancestor: charged for all of them before it starts.
    ChargeWork(vm, cls->mro.size() * kUnitsPerProbe);
    return IvarStart(cls, owner);
}

// Code of a base class reading an instance of a subclass: the place is looked up once
// per instance class and kept in the function, as a send keeps its member.
uint32_t IvarIndex(VM& vm, const Value& self, const ClosureObj* cl)
{
    // Each proto caches one entry: instance class, owning class and epoch. A hit needs all three
    // to match, and any epoch bump invalidates it. A miss looks the place up again and overwrites
    // the entry. A receiver that is not an instance, a closure with no class, or an owner that is
    // not an ancestor goes on to the type error below.
    if (self.tag == T_INSTANCE && cl->klass) {
        const ClassObj* cls = self.Inst()->klass;
        ProtoObj* p = cl->proto;
        if (p->ivarClass == cls && p->ivarOwner == cl->klass && p->ivarEpoch == vm.epoch) {
            return p->ivarStart;
        }
        int64_t at = FindIvarStart(vm, cls, cl->klass);
        if (at >= 0) {
            p->ivarClass = cls;
            p->ivarOwner = cl->klass;
            p->ivarEpoch = vm.epoch;
            p->ivarStart = static_cast<uint32_t>(at);
            return p->ivarStart;
        }
    }
    Raise(vm, vm.typeErrorClass, MSG_BAD_RECEIVER, ProtoName(cl->proto));
}

bool IsInstance(VM& vm, const Value& v, const ClassObj* cls)
{
    // anyClass accepts every value at once, without looking at the value's class.
    if (cls == vm.anyClass) {
        return true;
    }
    return IsSubclass(ClassOf(vm, v), cls);
}

// ======================================================================================
// Member lookup and visibility
// ======================================================================================

MemberHit FindClassMemberHit(ClassObj* cls, const StringObj* name)
{
    // The walk follows mro order, and the first class whose table has the name wins. A subclass's
    // member therefore hides the same name further up. The slot is returned even if it holds an
    // empty value; FindMemberHit is what filters those out. With no match, the hit's slot stays
    // null.
    MemberHit hit;
    for (ClassObj* c : cls->mro) {
        int32_t at = c->members.Find(name);
        if (at >= 0) {
            hit.slot = &c->members.values[static_cast<size_t>(at)];
            hit.owner = c;
            hit.access = c->members.access[static_cast<size_t>(at)];
            return hit;
        }
    }
    return hit;
}

Value* FindClassMember(ClassObj* cls, const StringObj* name)
{
    return FindClassMemberHit(cls, name).slot;
}

Value* FindNamespaceMember(ModuleObj* m, const StringObj* name)
{
    int32_t at = m->members.Find(name);
    return at >= 0 ? &m->members.values[static_cast<size_t>(at)] : nullptr;
}

MemberHit FindMemberHit(const Value& target, const StringObj* name)
{
    MemberHit hit;
    switch (target.tag) {
    case T_CLASS:
        hit = FindClassMemberHit(target.Cls(), name);
        break;
    case T_MODULE:
        hit.slot = FindNamespaceMember(target.Mod(), name);
        break;
    case T_INSTANCE:
        hit = FindClassMemberHit(target.Inst()->klass, name);
        break;
    case T_BOUND:
        hit = FindClassMemberHit(target.Bnd()->klass, name);
        break;
    default:
        break;
    }
    // A slot holding an empty value counts as no member, for classes and modules alike.
    if (hit.slot && hit.slot->tag == T_EMPTY) {
        hit = MemberHit();
    }
    return hit;
}

Value* FindMember(const Value& target, const StringObj* name)
{
    return FindMemberHit(target, name).slot;
}

MemberHit LookupSend(VM& vm, const Value& receiver, const StringObj* name)
{
    // A lookup may look in every ancestor: charged for all of them, before it starts.
    if (receiver.tag == T_INSTANCE || receiver.tag == T_CLASS) {
        const ClassObj* c = receiver.tag == T_INSTANCE ? receiver.Inst()->klass : receiver.Cls();
        ChargeWork(vm, c->mro.size() * kUnitsPerProbe);
    }
    MemberHit hit;
    switch (receiver.tag) {
    case T_INSTANCE:
        hit = FindClassMemberHit(receiver.Inst()->klass, name);
        break;
    case T_BOUND:
        hit = FindClassMemberHit(receiver.Bnd()->klass, name);
        break;
    case T_CLASS:
        // A class answers with its own members first (Counter.make_default).
        hit = FindClassMemberHit(receiver.Cls(), name);
        if (!hit.slot) {
            hit = FindClassMemberHit(vm.classOf[T_CLASS], name);
        }
        break;
    case T_MODULE:
        hit.slot = FindNamespaceMember(receiver.Mod(), name);
        // A module's empty slot is dropped before falling back to the members every module shares.
        if (hit.slot && hit.slot->tag == T_EMPTY) {
            hit.slot = nullptr;
        }
        if (!hit.slot) {
            hit = FindClassMemberHit(vm.classOf[T_MODULE], name);
        }
        break;
    default:
        hit = FindClassMemberHit(ClassOf(vm, receiver), name);
        break;
    }
    // Every receiver, whatever its kind, ends with a lookup in anyClass's members if nothing was
    // found earlier.
    if (!hit.slot && vm.anyClass) {
        hit = FindClassMemberHit(vm.anyClass, name);
    }
    return hit;
}

Value* LookupSendMember(VM& vm, const Value& receiver, const StringObj* name)
{
    return LookupSend(vm, receiver, name).slot;
}

bool CanAccess(const ClassObj* caller, const MemberHit& hit)
{
    // Private members are open only to the owner itself. Protected members are open to the owner
    // and its subclasses, and a null caller is refused. Public members, and any other access
    // value, are open to everyone.
    switch (hit.access) {
    case ACC_PRIVATE: return caller == hit.owner;
    case ACC_PROTECTED: return caller && IsSubclass(caller, hit.owner);
    default: return true;
    }
}

void CheckAccess(VM& vm, const ClassObj* caller, const MemberHit& hit, const StringObj* name)
{
    if (!CanAccess(caller, hit)) {
        Raise(vm, vm.runtimeErrorClass, MSG_NOT_ACCESSIBLE, hit.owner->name ? hit.owner->name->data : "?",
            std::string(name->data, name->length), hit.access == ACC_PRIVATE ? "private" : "protected");
    }
}

// ======================================================================================
// Classes built and members defined by code
// ======================================================================================

namespace {

// What one member takes in a class's table: its name, value, access and share of the index.
const size_t kMemberBytes = sizeof(StringObj*) + sizeof(Value) + sizeof(uint8_t) + 4 * sizeof(int32_t);

} // namespace

void AddClassMember(VM& vm, ClassObj* c, StringObj* name, const Value& v, uint8_t acc)
{
    // Growth is charged only for a name new to the table; replacing an existing member's value
    // adds nothing.
    if (c->members.Find(name) < 0) {
        GrowObject(vm, c, kMemberBytes);
    }
    c->members.Add(name, v, acc);
}

// "C::name: v" outside the class: a new member of a script class, module or namespace.
XTAL_COLD void DefineMember(VM& vm, const Value& target, StringObj* name, const Value& v)
{
    // Only script classes and modules take new members this way. Any other class raises the
    // closed-class error, and any other value raises the no-member error.
    MemberTable* table = nullptr;
    if (target.tag == T_CLASS && target.Cls()->kind == CK_SCRIPT) {
        table = &target.Cls()->members;
    } else if (target.tag == T_MODULE) {
        table = &target.Mod()->members;
    } else if (target.tag == T_CLASS) {
        Raise(vm, vm.typeErrorClass, MSG_CLOSED_CLASS, TypeName(vm, target));
    } else {
        Raise(vm, vm.typeErrorClass, MSG_NO_MEMBER, TypeName(vm, target), std::string(name->data, name->length));
    }
    int32_t at = table->Find(name);
    // A name that already holds a value is an error, but a slot holding an empty value may be
    // filled.
    if (at >= 0 && table->values[static_cast<size_t>(at)].tag != T_EMPTY) {
        Raise(vm, vm.runtimeErrorClass, MSG_MEMBER_DEFINED, TypeName(vm, target), std::string(name->data, name->length));
    }
    // Class members go through AddClassMember so their memory is charged. Module members are added
    // to the table directly.
    if (target.tag == T_CLASS) {
        AddClassMember(vm, target.Cls(), name, v, ACC_PUBLIC);
    } else {
        table->Add(name, v);
    }
    // The epoch bump makes the cached sends and variable places drop what they kept.
    ++vm.epoch;
}

XTAL_COLD void SetMember(VM& vm, const Value& target, StringObj* name, const Value& v, const ClassObj* caller)
{
    // This overwrites, unlike DefineMember. Access is checked only when the visible member belongs
    // to this very class. An inherited member is shadowed by a new public member here without any
    // check. The new member is always public.
    if (target.tag == T_CLASS && target.Cls()->kind == CK_SCRIPT) {
        MemberHit hit = FindMemberHit(target, name);
        if (hit.slot && hit.owner == target.Cls()) {
            CheckAccess(vm, caller, hit, name);
        }
        AddClassMember(vm, target.Cls(), name, v, ACC_PUBLIC);
        ++vm.epoch;
        return;
    }
    if (target.tag == T_MODULE) {
        // A module's member is written as given, with no duplicate or access check.
        target.Mod()->members.Add(name, v);
        ++vm.epoch;
        return;
    }
    Raise(vm, vm.typeErrorClass, MSG_NO_MEMBER, TypeName(vm, target), std::string(name->data, name->length));
}

namespace {

// What the lists of a class with these bases take, counted before they are made.
size_t LayoutBytes(const std::vector<ClassObj*>& bases)
{
    // This counts the same bounds that SetBases and LayOut reserve, so the class is charged before
    // those lists exist. Example: bases A (mro 2, no extras) and B (mro 2) give ancestors = 5 and
    // extras = 2. That is 7 pointers and 2 pairs.
    size_t ancestors = 1;
    size_t extras = bases.empty() ? 0 : bases[0]->extras.size();
    for (size_t k = 0; k < bases.size(); ++k) {
        ancestors += bases[k]->mro.size();
        if (k > 0) {
            extras += bases[k]->mro.size();
        }
    }
    return (bases.size() + ancestors) * sizeof(ClassObj*) + extras * sizeof(std::pair<ClassObj*, uint32_t>);
}

} // namespace

// Builds a class from its description: name, singleton flag, defaults, accessors.
XTAL_COLD ClassObj* MakeClass(VM& vm, const Value& desc, const Value* base, int nbases)
{
    // The description is an array of four items: the name string, true for a singleton, an array
    // of default values for the class's own variables, and a flat list of accessor triples.
    ArrayObj* d = desc.Arr();
    std::vector<ClassObj*> bases;
    uint32_t depth = 1;
    size_t ancestors = 0;
    for (int n = 0; n < nbases; ++n) {
        const Value& b = base[n];
        // A base must be a script class or a subclass of the exception class. Naming the same base
        // twice raises the same error.
        if (b.tag != T_CLASS || !(b.Cls()->kind == CK_SCRIPT || IsSubclass(b.Cls(), vm.exceptionClass))) {
            Raise(vm, vm.typeErrorClass, MSG_BAD_BASE, TypeName(vm, b));
        }
        if (std::find(bases.begin(), bases.end(), b.Cls()) != bases.end()) {
            Raise(vm, vm.typeErrorClass, MSG_BAD_BASE, TypeName(vm, b));
        }
        bases.push_back(b.Cls());
        depth = std::max(depth, b.Cls()->depth + 1);
        ancestors += b.Cls()->mro.size();
    }
    // The depth check and the work charge both come before anything is allocated, so a refused
    // class costs nothing in memory.
    if (depth > kMaxClassDepth) {
        Raise(vm, vm.runtimeErrorClass, MSG_CLASS_TOO_DEEP, std::to_string(kMaxClassDepth));
    }
    // Its order and layout walk every ancestor of every base, twice at most.
    ChargeWork(vm, 2 * ancestors * kUnitsPerProbe);
    ClassObj* c = NewClass(vm, d->items[0].Str(), nullptr, CK_SCRIPT);
    c->singleton = d->items[1].tag == T_TRUE;
    ArrayObj* defaults = d->items[2].Arr();
    GrowObject(vm, c, LayoutBytes(bases) + defaults->items.size() * sizeof(Value));
    c->ivarTemplate = defaults->items;
    c->ivarCount = static_cast<uint32_t>(defaults->items.size());
    SetBases(c, bases);
    ArrayObj* acc = d->items[3].Arr();
    // The condition i + 2 < size skips an incomplete trailing triple. Example: with 7 items,
    // triples start at 0 and 3, and the loop stops at i = 6 because 8 < 7 fails.
    for (size_t i = 0; i + 2 < acc->items.size(); i += 3) {
        // counted from the class's own first instance variable
        uint32_t index = static_cast<uint32_t>(acc->items[i].i);
        // Both the getter and the setter keep owner c, this own-relative index, and the access
        // given for the variable.
        StringObj* name = acc->items[i + 1].Str();
        uint8_t access = static_cast<uint8_t>(acc->items[i + 2].i);
        NativeObj* get = NewNative(vm, name->data, nullptr, 0, 0);
        get->kind = NK_IVAR_GET;
        get->owner = c;
        get->offset = index;
        AddClassMember(vm, c, name, Value::Object(T_NATIVE, get), access);
        // The setter is named "set_" plus the variable's name and takes exactly one argument,
        // while the getter takes none.
        std::string setName = std::string("set_") + name->data;
        NativeObj* set = NewNative(vm, setName.c_str(), nullptr, 1, 1);
        set->kind = NK_IVAR_SET;
        set->owner = c;
        set->offset = index;
        AddClassMember(vm, c, set->name, Value::Object(T_NATIVE, set), access);
    }
    ++vm.epoch;
    return c;
}

// ======================================================================================
// Instantiation
// ======================================================================================

InstanceObj* NewInstanceWithDefaults(VM& vm, ClassObj* cls)
{
    // Its defaults and initialisers come from each ancestor.
    ChargeWork(vm, cls->mro.size() * kUnitsPerProbe);
    // Each ancestor's template is copied into its own block: along the first-base chain at its
    // ivarBase, and for the other ancestors at the offset recorded in extras.
    InstanceObj* in = NewInstance(vm, cls);
    for (ClassObj* c = cls; c; c = c->base) {
        for (size_t i = 0; i < c->ivarTemplate.size(); ++i) {
            in->ivars[c->ivarBase + i] = c->ivarTemplate[i];
        }
    }
    for (const auto& e : cls->extras) {
        for (size_t i = 0; i < e.first->ivarTemplate.size(); ++i) {
            in->ivars[e.second + i] = e.first->ivarTemplate[i];
        }
    }
    return in;
}

namespace {

void RunIvarInit(VM& vm, ClassObj* c, const Value& self)
{
    if (c->ivarInit) {
        CallValue(vm, Value::Object(T_CLOSURE, c->ivarInit), self, nullptr, 0);
    }
}

// The first bases' initialisers from the root down, then the other ancestors'.
void RunIvarInits(VM& vm, ClassObj* cls, const Value& self)
{
    std::vector<ClassObj*> chain;
    // The first-base chain is collected leaf first and then run backwards, so a base's initialiser
    // runs before its subclass's. The other ancestors then run in the order LayOut placed them.
    // The two lists are disjoint, so each class runs at most once.
    for (ClassObj* c = cls; c; c = c->base) {
        chain.push_back(c);
    }
    for (size_t i = chain.size(); i-- > 0;) {
        RunIvarInit(vm, chain[i], self);
    }
    for (size_t i = 0; i < cls->extras.size(); ++i) {
        RunIvarInit(vm, cls->extras[i].first, self);
    }
}

} // namespace

Value Instantiate(VM& vm, ClassObj* cls, const Value* args, int count)
{
    switch (cls->kind) {
    case CK_BUILTIN:
        // A builtin class makes its value through its construct callback. With no callback it
        // cannot be instantiated.
        if (cls->construct) {
            CallArgs call{ vm, nullptr, Value::Object(T_CLASS, cls), const_cast<Value*>(args), count };
            return cls->construct(call);
        }
        Raise(vm, vm.typeErrorClass, MSG_NO_CONSTRUCTOR, cls->name ? cls->name->data : "?");
    case CK_BOUND: {
        if (!cls->recordConstruct) {
            Raise(vm, vm.typeErrorClass, MSG_NO_CONSTRUCTOR, cls->name->data);
        }
        // A bound class's record is built in place in the object's storage and takes no script
        // arguments. The record pointer is set only after construction returns.
        if (count != 0) {
            Raise(vm, vm.argumentErrorClass, MSG_ARG_COUNT, cls->name->data, "0", std::to_string(count));
        }
        BoundObj* b = NewBound(vm, cls, true);
        cls->recordConstruct(b->storage);
        b->record = b->storage;
        return Value::Object(T_BOUND, b);
    }
    default:
        break;
    }
    // Made here, so pinned to the caller while its initialisers run.
    Value self = Value::Object(T_INSTANCE, NewInstanceWithDefaults(vm, cls));
    RunIvarInits(vm, cls, self);
    // initialize may be inherited, since the lookup follows the mro. Only a closure or native is
    // called, and without one any argument is an error.
    Value* init = FindClassMember(cls, vm.sInitialize);
    if (init && (init->tag == T_CLOSURE || init->tag == T_NATIVE)) {
        // The value is copied out because init points into a member table that the call itself
        // could change.
        Value fn = *init;
        CallValue(vm, fn, self, args, count);
    } else if (count > 0) {
        Raise(vm, vm.argumentErrorClass, MSG_ARG_COUNT, cls->name ? cls->name->data : "?", "0", std::to_string(count));
    }
    return self;
}

// ======================================================================================
// Bound (game) classes
// ======================================================================================

void* RecordOf(VM& vm, BoundObj* b, const char* what)
{
    // A null record raises an error naming what was being used, instead of handing a null to host
    // code.
    if (!b->record) {
        Raise(vm, vm.runtimeErrorClass, MSG_RECORD_REVOKED, what);
    }
    return b->record;
}

ClassObj* BindClass(VM& vm, const ClassSymbol& symbol)
{
    // Each symbol has one class, found by its address.
    for (auto& b : vm.boundClasses) {
        if (b.first == &symbol) {
            return b.second;
        }
    }
    ClassObj* cls = NewClass(vm, Intern(vm, symbol.name ? symbol.name : "?"), nullptr, CK_BOUND);
    // The class is listed before its members are defined, so a nested BindClass for the same
    // symbol returns it rather than making a second one.
    vm.boundClasses.emplace_back(&symbol, cls);
    Binder builder(vm, cls);
    try {
        if (symbol.defineConstructor) {
            symbol.defineConstructor(builder);
        }
        if (symbol.defineMembers) {
            symbol.defineMembers(builder);
        }
    } catch (...) {
        // Out of memory half way: the next use makes the whole class again.
        vm.boundClasses.pop_back();
        throw;
    }
    ++vm.epoch;
    return cls;
}

// ClassBuilder, Args and ArrayArg: what bound classes see of the runtime.

namespace {

// The argument at i of a bound method's call; null past the last.
const Value& ArgAt(const CallArgs& call, int i)
{
    // A static null is returned for any index outside the call, negative ones included. Reading
    // past the last argument is therefore not an error here.
    static const Value kNull;
    return i >= 0 && i < call.count ? call.args[i] : kNull;
}

// The bytes of a String argument; any other value is a script error.
std::string Text(VM& vm, const Value& v)
{
    if (v.tag != T_STRING) {
        Raise(vm, vm.typeErrorClass, MSG_BAD_CONVERSION, TypeName(vm, v), "String");
    }
    return std::string(v.Str()->data, v.Str()->length);
}

Value BoundMethodThunk(CallArgs& call)
{
    VM& vm = call.vm;
    NativeObj* n = call.fn;
    // The record is fetched first, so a revoked record raises before the host function runs. The
    // host function is kept type-erased in data and cast back to its real type here.
    void* record = RecordOf(vm, call.self.Bnd(), n->owner->name->data);
    Args args(call);
    MethodFn fn = reinterpret_cast<MethodFn>(n->data);
    return HostAccess::ToValue(fn(*vm.api, record, args));
}

// The elements of the Array argument at i, which Args::Array checked.
const std::vector<Value>& Items(const CallArgs& call, int i)
{
    // Precondition: the argument at i is an Array, checked by Args::Array; nothing is checked
    // again here.
    return call.args[i].Arr()->items;
}

} // namespace

void Binder::Constructor(size_t size, void (*construct)(void* memory), void (*destruct)(void* memory))
{
    // Instantiate refuses a bound class whose construct callback is null.
    m_class->recordSize = size;
    m_class->recordConstruct = construct;
    m_class->recordDestruct = destruct;
}

void Binder::Var(const char* name, VarKind kind, size_t offset)
{
    // The getter and setter are built like MakeClass's accessors, with the host's kind and offset.
    // They are added straight to the table, without the memory charge that AddClassMember makes.
    NativeObj* get = NewNative(m_vm, name, nullptr, 0, 0);
    get->kind = NK_FIELD_GET;
    get->varKind = kind;
    get->owner = m_class;
    get->offset = static_cast<uint32_t>(offset);
    m_class->members.Add(get->name, Value::Object(T_NATIVE, get));
    std::string setName = std::string("set_") + name;
    NativeObj* set = NewNative(m_vm, setName.c_str(), nullptr, 1, 1);
    set->kind = NK_FIELD_SET;
    set->varKind = kind;
    set->owner = m_class;
    set->offset = static_cast<uint32_t>(offset);
    m_class->members.Add(set->name, Value::Object(T_NATIVE, set));
    ++m_vm.epoch;   // send caches hold member slots
}

void Binder::Method(const char* name, MethodFn fn, int argc)
{
    // Passing argc as both bounds means the method accepts exactly that many arguments.
    NativeObj* n = NewNative(m_vm, name, BoundMethodThunk, argc, argc);
    n->data = reinterpret_cast<void (*)()>(fn);
    n->owner = m_class;
    m_class->members.Add(n->name, Value::Object(T_NATIVE, n));
    ++m_vm.epoch;
}

int Args::Count() const
{
    return m_call.count;
}

int32_t Args::Int(int i) const
{
    // A missing argument arrives as null, and the conversion reports its failure under this
    // method's name.
    return xtal::ToInt(m_call.vm, ArgAt(m_call, i), m_call.fn->name->data);
}

float Args::Float(int i) const
{
    return xtal::ToFloat(m_call.vm, ArgAt(m_call, i), m_call.fn->name->data);
}

bool Args::Bool(int i) const
{
    // This never raises: the value's truthiness is used, and a missing argument reads as null.
    return ArgAt(m_call, i).Truthy();
}

std::string Args::String(int i) const
{
    // A non-string value, including a missing argument, is a type error.
    return Text(m_call.vm, ArgAt(m_call, i));
}

ArrayArg Args::Array(int i) const
{
    const Value& v = ArgAt(m_call, i);
    if (v.tag != T_ARRAY) {
        Raise(m_call.vm, m_call.vm.typeErrorClass, MSG_BAD_CONVERSION, TypeName(m_call.vm, v), "Array");
    }
    return ArrayArg(m_call, i);
}

Runtime& Args::GetRuntime() const
{
    return *m_call.vm.api;
}

int ArrayArg::Size() const
{
    // The array is read again on each call, so the size follows any change made to it in the
    // meantime.
    return static_cast<int>(Items(m_call, m_index).size());
}

int32_t ArrayArg::Int(int n) const
{
    // An index out of range gives 0 rather than an error. An element that cannot convert still
    // raises.
    if (n < 0 || n >= Size()) {
        return 0;
    }
    return xtal::ToInt(m_call.vm, Items(m_call, m_index)[static_cast<size_t>(n)], m_call.fn->name->data);
}

float ArrayArg::Float(int n) const
{
    if (n < 0 || n >= Size()) {
        return 0.0f;
    }
    return xtal::ToFloat(m_call.vm, Items(m_call, m_index)[static_cast<size_t>(n)], m_call.fn->name->data);
}

std::string ArrayArg::String(int n) const
{
    if (n < 0 || n >= Size()) {
        // An index out of range gives an empty string, while an element that is not a String
        // raises.
        return std::string();
    }
    return Text(m_call.vm, Items(m_call, m_index)[static_cast<size_t>(n)]);
}

} // namespace xtal
