// Instruction set. Each instruction is 32 bits: op:8 A:8 B:8 C:8, or op:8 A:8 Bx:16,
// or op:8 sJ:24. Registers are numbered from the frame base. Instructions marked "+X"
// are followed by one extra word holding an inline-cache index.
#pragma once
#include <cstdint>

namespace xtal {

enum OpCode : uint8_t {
    I_MOVE,        // A B      R[A] = R[B]
    I_LOADK,       // A Bx     R[A] = K[Bx]
    I_LOADI,       // A sBx    R[A] = Int(sBx)
    I_LOADNULL,    // A B      R[A..A+B] = null
    I_LOADUNDEF,   // A        R[A] = undefined
    I_LOADTRUE,    // A
    I_LOADFALSE,   // A
    I_TESTEMPTY,   // A        skip the next instruction when R[A] is a missing argument
    I_GETMOD,      // A Bx     R[A] = module member Bx
    I_SETMOD,      // A Bx     module member Bx = R[A]
    I_GETNAME,     // A Bx     R[A] = name of cache Bx, looked up at run time
    I_GETUPVAL,    // A B      R[A] = upvalue B
    I_SETUPVAL,    // A B      upvalue B = R[A]
    I_NEWCELL,     // A        R[A] = cell holding R[A]
    I_GETCELL,     // A B      R[A] = value of cell R[B]
    I_SETCELL,     // A B      cell R[A] = R[B]
    I_GETIVAR,     // A B      R[A] = instance variable B of this (in this function's class)
    I_SETIVAR,     // A B      instance variable A = R[B]
    I_GETCLASSM,   // A Bx     R[A] = member (cache Bx) of this function's class
    I_SETCLASSM,   // A Bx     member (cache Bx) of this function's class = R[A]
    I_THIS,        // A
    I_ADD, I_SUB, I_MUL, I_DIV, I_MOD,           // A B C   R[A] = R[B] op R[C]
    I_ADDK, I_SUBK, I_MULK, I_DIVK, I_MODK,      // A B C   R[A] = R[B] op K[C]
    I_CAT,         // A B C
    I_BAND, I_BOR, I_BXOR, I_SHL, I_SHR, I_USHR, // A B C
    I_UNM,         // A B
    I_UPLUS,       // A B
    I_BNOT,        // A B
    I_NOT,         // A B
    I_EQ,          // A B k    if (R[A] == R[B]) != k then skip the next instruction
    I_LT,          // A B k
    I_LE,          // A B k
    I_EQK,         // A B k    if (R[A] == K[B]) != k then skip
    I_LTK,         // A B k    R[A] < K[B]
    I_LEK,         // A B k
    I_GTK,         // A B k
    I_GEK,         // A B k
    I_ID,          // A B k    identity (===)
    I_IS,          // A B k    R[A] is an instance of class R[B]
    I_IN,          // A B k    R[A] is an element (array) or key (map) of R[B]
    I_SWEQ,        // A B k    switch match: Ints, Floats and Strings by value, kinds distinct
    I_TEST,        // A k      if truthy(R[A]) != k then skip
    I_TESTSET,     // A B k    if truthy(R[B]) == k then R[A] = R[B] else skip
    I_JMP,         // sJ
    I_FORLT,       // A B C    R[A] += 1; if R[A] < (C ? K[B] : R[B]) take the following jump, else skip it
    I_FORLE,       // A B C    the same with <=
    I_CALL,        // A B      R[A] = R[A](R[A+1..A+B])
    I_CALLNAMED,   // A B C +K R[A] = R[A](B positional, then C named; names in K[extra])
    I_SEND,        // A B +X   R[A] = R[A].name(R[A+1..A+B])
    I_SENDQ,       // A B +X   the same, undefined when the member is missing
    I_GETMEMBER,   // A B +X   R[A] = R[B]::name
    I_GETMEMBERQ,  // A B +X
    I_SETMEMBER,   // A B C +X R[A]::name = R[B]; C = 1: a new member ("C::name: v")
    I_GETINDEX,    // A B C    R[A] = R[B][R[C]]
    I_SETINDEX,    // A B C    R[A][R[B]] = R[C]
    I_NEWARRAY,    // A B C    R[A] = [R[B] .. R[B+C-1]]
    I_APPEND,      // A B C    R[A].push_back(R[B] .. R[B+C-1])
    I_NEWMAP,      // A        R[A] = [:]
    I_CLOSURE,     // A Bx     R[A] = closure of proto Bx
    I_SETCLASS,    // A B      closure R[A] belongs to class R[B]
    I_CLASS,       // A B C +K R[A] = new class of C bases R[B..B+C-1]; description in K[extra]
    I_DEFMEMBER,   // A B +X   class R[A] gets member name = R[B]
    I_ENDCLASS,    // A        class R[A] is complete (singleton: R[A] = its instance)
    I_RETURN,      // A        return R[A]
    I_RETURN0,     //          return undefined
    I_VALUES,      // A B C    R[A] = values(R[B] .. R[B+C-1])
    I_UNPACK,      // A B C    R[A .. A+C-1] = values of R[B]
    I_ITERPREP,    // A B      R[A] = iterator over R[B]
    I_ITERNEXT,    // A B C    next values of iterator R[A] into R[B .. B+C-1], or skip the next jump
    I_TRY,         // A sBx    on an exception: R[A] = exception, jump by sBx
    I_ENDTRY,      //          drop the last handler
    I_THROW,       // A
    I_NEWFIBER,    // A B      R[A] = new fiber running closure R[B]
    I_YIELD,       // A B      the running fiber gives R[B]; the next resume's value goes to R[A]
    I_ITERBREAK,   // A        a loop leaves iterator R[A] early
    I_CALLV,       // A B      R[A] = R[A](R[A+1..A+B], then the values of R[A+B+1] spread)
    I_SENDV,       // A B +X   the same as a send (question bit in X)
    I_SENDNAMED,   // A B C +X +K  send with B positional, then C named (question bit in X)
    I_SENDN,       // A B C    R[A] = R[A].(R[C])(R[A+1..A+B])
    I_SENDNQ,      // A B C    the same, undefined when the member is missing
    I_GETMEMBERN,  // A B C    R[A] = R[B]::(R[C])
    I_GETMEMBERNQ, // A B C
    I_SETMEMBERN,  // A B C    R[A]::(R[B]) = R[C]
    I_DEFMEMBERN,  // A B C    R[A]::(R[B]): R[C], a new member
    I_RANGE,       // A B C +K R[A] = R[B] .. R[C] of RangeKind K
    I_TOARRAY,     // A B      R[A] = R[B][]
    I_TOMAP,       // A B      R[A] = R[B][:]
    I_ONCE,        // A Bx     when once-site Bx has its value: R[A] = it, take the following jump; else skip it
    I_SETONCE,     // A Bx     once-site Bx = R[A]
    I_CALLEE,      // A        R[A] = the running function
    I_ASSERTON,    //          assertions off: take the following jump; on: skip it
    I_ASSERTFAIL,  // A B      raise AssertionFailed, with message R[A] when B is 1
    I_COUNT
};

inline uint32_t MakeABC(uint8_t op, int a, int b, int c)
{
    return static_cast<uint32_t>(op) | (static_cast<uint32_t>(a) << 8) | (static_cast<uint32_t>(b) << 16) |
        (static_cast<uint32_t>(c) << 24);
}

inline uint32_t MakeABx(uint8_t op, int a, int bx)
{
    return static_cast<uint32_t>(op) | (static_cast<uint32_t>(a) << 8) | (static_cast<uint32_t>(bx) << 16);
}

const int kMaxBx = 0xFFFF;
const uint32_t kQuestionBit = 0x80000000u;   // in the cache word: ".?"
const int kBiasSBx = 0x7FFF;
const int kBiasSJ = 0x7FFFFF;

inline uint32_t MakeJ(uint8_t op, int sj)
{
    return static_cast<uint32_t>(op) | (static_cast<uint32_t>(sj + kBiasSJ) << 8);
}

inline int GetOp(uint32_t i) { return static_cast<int>(i & 0xFF); }
inline int GetA(uint32_t i) { return static_cast<int>((i >> 8) & 0xFF); }
inline int GetB(uint32_t i) { return static_cast<int>((i >> 16) & 0xFF); }
inline int GetC(uint32_t i) { return static_cast<int>(i >> 24); }
inline int GetBx(uint32_t i) { return static_cast<int>(i >> 16); }
inline int GetSBx(uint32_t i) { return static_cast<int>(i >> 16) - kBiasSBx; }
inline int GetSJ(uint32_t i) { return static_cast<int>(i >> 8) - kBiasSJ; }

} // namespace xtal
