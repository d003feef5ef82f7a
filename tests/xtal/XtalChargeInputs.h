// The largest input of every library routine, and shapes of script that once ran far past
// their budget. The charges test runs each and checks how its call ends; the budget
// benchmark (bench/xtalbudget.cpp) times the same calls. Plain C++: no test framework.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace xtalcharges {

// The largest text, array and map: what two copies and the work between them leave room
// for under the game's memory limit. Smaller under the sanitizers, which only show what is
// reached.
struct Sizes {
    size_t textBytes;
    size_t arrayItems;
    size_t mapEntries;
};

inline Sizes LargestSizes(bool sanitized)
{
    return sanitized ? Sizes{ 4u << 20, 1u << 16, 1u << 12 } : Sizes{ 32u << 20, 1u << 21, 1u << 16 };
}

// TEXT, ITEMS and ENTRIES in text replaced by the sizes.
inline std::string Sized(const std::string& text, const Sizes& sizes)
{
    std::string s = text;
    for (auto [name, value] : { std::pair<const char*, size_t>{ "TEXT", sizes.textBytes }, { "ITEMS", sizes.arrayItems },
             { "ENTRIES", sizes.mapEntries } }) {
        for (size_t at; (at = s.find(name)) != std::string::npos;) {
            s.replace(at, std::strlen(name), std::to_string(value));
        }
    }
    return s;
}

// What every input is made of, at the top of each module (a call of its own). Ok() is
// what the runtime must still do after the call that its budget ended.
inline std::string Prelude()
{
    std::string many = "fun Many(){ return 0";
    for (int i = 1; i < 100; ++i) {
        many += ", " + std::to_string(i);
    }
    return "fun Repeated(s, bytes){ while(s.size < bytes){ s ~= s; } return s; }\n"
        "fun Text(bytes){ return Repeated(\"0123456789abcdef\", bytes); }\n"
        "fun Digits(bytes){ return Repeated(\"1234567890123456\", bytes); }\n"
        "fun Deep(){ a: [\"x\"]; 28.times{ a = [a, a]; } return a; }\n"
        "fun Entries(n){ m: [:]; for(i: 0; i < n; ++i){ m[i] = i; } return m; }\n"
        "fun Rest(...rest){ return rest; }\n" + many + "; }\n"
        "class Endless(Iterable){ block_first(){ return this, 1; } block_next(){ return this, 1; } }\n"
        "fun Ok(){ return [1, 2].map(|x| x * 2)[1]; }\n";
}

inline int PreludeLines()
{
    std::string p = Prelude();
    return static_cast<int>(std::count(p.begin(), p.end(), '\n'));
}

struct Input {
    const char* name;    // as BuiltinNames gives it
    const char* setup;   // the module's globals
    const char* call;    // repeated until the call ends
};

// Routines of one class or module, each with its largest input.
inline const Input kInputs[] = {
    { "Any::to_s", "d: Deep();", "d.to_s" },
    { "Any::p", "t: Text(TEXT);", "t.p" },
    { "Any::class", "t: Text(TEXT);", "t.class" },
    { "Int::to_i", "", "7.to_i" },
    { "Int::to_f", "", "7.to_f" },
    { "Int::times", "", "(1 << 30).times.to_a" },
    { "Int::abs", "", "(-7).abs" },
    { "Float::to_i", "", "1.5.to_i" },
    { "Float::to_f", "", "1.5.to_f" },
    { "Float::abs", "", "(-1.5).abs" },
    { "String::length", "t: Text(TEXT);", "t.length" },
    { "String::size", "t: Text(TEXT);", "t.size" },
    { "String::to_i", "t: Digits(TEXT);", "t.to_i" },
    { "String::to_f", "t: Digits(TEXT);", "t.to_f" },
    { "String::is_empty", "t: Text(TEXT);", "t.is_empty" },
    { "String::split", "t: Text(TEXT);", "t.split(\"0123456789abcdef!\"); t.split(\"\")" },
    { "String::sub", "t: Text(TEXT);", "t.sub(\"0123456789abcdef!\", t)" },
    { "String::gsub", "t: Text(TEXT);", "t.gsub(\"f\", \"ff\")" },
    { "Array()", "", "Array(ITEMS * 8)" },
    { "Array::size", "a: Array(ITEMS);", "a.size" },
    { "Array::length", "a: Array(ITEMS);", "a.length" },
    { "Array::push_back", "a: Array(ITEMS);", "a.push_back(a)" },
    { "Array::pop_back", "a: Array(ITEMS);", "a.pop_back()" },
    { "Array::push_front", "a: Array(ITEMS);", "a.push_front(a)" },
    { "Array::pop_front", "a: Array(ITEMS);", "a.pop_front()" },
    { "Array::front", "a: Array(ITEMS);", "a.front" },
    { "Array::back", "a: Array(ITEMS);", "a.back" },
    { "Array::insert", "a: Array(ITEMS);", "a.insert(1, a)" },
    { "Array::erase", "a: Array(ITEMS);", "a.erase(0, 1)" },
    { "Array::clear", "a: Array(ITEMS);", "a.clear()" },
    { "Array::resize", "a: Array(ITEMS);", "a.resize(a.size * 2)" },
    { "Array::is_empty", "a: Array(ITEMS);", "a.is_empty" },
    { "Array::clone", "a: Array(ITEMS);", "a.clone" },
    { "Array::each", "a: Array(ITEMS);", "a.each" },
    { "Array::reverse", "a: Array(ITEMS);", "a.reverse" },
    { "Array::slice", "a: Array(ITEMS);", "a.slice(0)" },
    { "Map()", "", "Map()" },
    { "Map::size", "m: Entries(ENTRIES);", "m.size" },
    { "Map::length", "m: Entries(ENTRIES);", "m.length" },
    { "Map::erase", "m: Entries(ENTRIES);", "m.erase(7)" },
    { "Map::clear", "m: Entries(ENTRIES);", "m.clear()" },
    { "Map::is_empty", "m: Entries(ENTRIES);", "m.is_empty" },
    { "Map::clone", "m: Entries(ENTRIES);", "m.clone" },
    { "Map::insert", "m: Entries(ENTRIES); t: Text(TEXT);", "m.insert(t, t)" },
    { "Map::each", "m: Entries(ENTRIES);", "m.each.to_a" },
    { "Map::pairs", "m: Entries(ENTRIES);", "m.pairs.to_a" },
    { "Map::keys", "m: Entries(ENTRIES);", "m.keys.to_a" },
    { "Map::values", "m: Entries(ENTRIES);", "m.values.to_a" },
    { "Iterator::block_first", "r: Array(ITEMS).each;", "r.block_first()" },
    { "Iterator::block_next", "r: Array(ITEMS).each;", "r.block_next()" },
    { "Range::begin", "r: Text(TEXT)..\"z\";", "r.begin" },
    { "Range::end", "r: 0..(1 << 30);", "r.end" },
    { "Range::is_left_closed", "r: 0..(1 << 30);", "r.is_left_closed" },
    { "Range::is_right_closed", "r: 0..(1 << 30);", "r.is_right_closed" },
    { "Arguments::length", "r: Rest(...Array(200));", "r.length" },
    { "Arguments::size", "r: Rest(...Array(200));", "r.size" },
    { "Fiber::is_alive", "f: fiber{ while(true){ yield 1; } };", "f.is_alive" },
    { "Fiber::reset", "f: fiber{ while(true){ yield 1; } };", "f(); f.reset" },
    { "Fiber::halt", "f: fiber{ while(true){ yield 1; } };", "f(); f.halt" },
    { "Exception::initialize", "t: Text(TEXT);", "Exception(t)" },
    { "Exception::message", "e: Exception(Text(TEXT));", "e.message" },
    { "Exception::line", "e: Exception(Text(TEXT));", "e.line" },
    { "Exception::to_s", "e: Exception(Text(TEXT));", "e.to_s" },
    { "print", "t: Text(TEXT);", "print(t, t)" },
    { "println", "d: Deep();", "println(d)" },
    { "printf", "t: Text(TEXT) ~ \"%s%d\";", "printf(t, t, 1)" },
    { "math::sin", "", "math::sin(1.0)" },
    { "math::cos", "", "math::cos(1.0)" },
    { "math::tan", "", "math::tan(1.0)" },
    { "math::asin", "", "math::asin(0.5)" },
    { "math::acos", "", "math::acos(0.5)" },
    { "math::atan", "", "math::atan(1.0)" },
    { "math::atan2", "", "math::atan2(1.0, 2.0)" },
    { "math::sqrt", "", "math::sqrt(2.0)" },
    { "math::pow", "", "math::pow(2.0, 100.0)" },
    { "math::exp", "", "math::exp(2.0)" },
    { "math::log", "", "math::log(2.0)" },
    { "math::floor", "", "math::floor(2.5)" },
    { "math::ceil", "", "math::ceil(2.5)" },
    { "math::abs", "", "math::abs(-2)" },
    { "math::min", "", "math::min(1, 2.0)" },
    { "math::max", "", "math::max(1, 2.0)" },
};

// What every iterable shares, called on the largest of each kind of iterable (r).
inline const Input kIterableReceivers[] = {
    { "Iterator", "r: Array(ITEMS).each;", "" },
    { "Array", "r: Array(ITEMS);", "" },
    { "Map", "r: Entries(ENTRIES);", "" },
    { "Range", "r: 0..(1 << 30);", "" },
    { "Fiber", "r: fiber{ while(true){ yield 1; } };", "" },
    { "String", "r: Text(TEXT);", "" },
    { "Values", "r: Many();", "" },
    { "Arguments", "r: Rest(...Array(200));", "" },
    { "Iterable", "r: Endless();", "" },
};

inline const Input kIterableCalls[] = {
    { "each", "", "r.each" },
    { "map", "", "r.map(|v| v).to_a" },
    { "collect", "", "r.collect(|v| v).to_a" },
    { "select", "", "r.select(|v| true).to_a" },
    { "filter", "", "r.filter(|v| true).to_a" },
    { "with_index", "", "r.with_index(1).to_a" },
    { "take", "", "r.take(1 << 30).to_a" },
    { "zip", "", "r.zip(r).to_a" },
    { "find", "", "r.find(|v| false)" },
    { "inject", "", "r.inject(0, |s, v| s)" },
    { "max_element", "", "r.max_element(|a, b| false)" },
    { "min_element", "", "r.min_element(|a, b| a < b)" },
    { "to_a", "", "r.to_a" },
    { "to_m", "", "r.to_m" },
    { "join", "", "r.join(\", \")" },
};

// The module for one routine's input: its setup at the top, and F() calling the routine
// over and over (line PreludeLines() + 4) until the call ends. False when it has none.
inline bool InputModule(const std::string& name, const Sizes& sizes, std::string& module)
{
    std::string setup;
    std::string call;
    bool found = false;
    for (const Input& in : kInputs) {
        if (name == in.name) {
            setup = in.setup;
            call = in.call;
            found = true;
        }
    }
    size_t colons = name.find("::");
    for (const Input& r : kIterableReceivers) {
        for (const Input& c : kIterableCalls) {
            if (!found && colons == std::strlen(r.name) && name.compare(0, colons, r.name) == 0 &&
                name.substr(colons + 2) == c.name) {
                setup = r.setup;
                call = c.call;
                found = true;
            }
        }
    }
    module = Prelude() + Sized(setup, sizes) + "\nfun F(){\n  while(true){\n    " + Sized(call, sizes) + ";\n  }\n}\n";
    return found;
}

// Shapes that once ran for seconds in one call, or that cost the most on an input smaller
// than the largest: each ends with the budget's error (or its own) at its line, and the
// runtime goes on. Each module runs its top level, then F() when it has one.
struct Shape {
    std::string name;
    std::string source;   // after the prelude
    int line;             // of the error, counted from the source's first line
    std::string error;    // in the message
};

// Straight-line code: n statements, each a few instructions that neither call nor jump.
inline std::string StraightLine(int n, const char* indent)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += std::string(indent) + "x = x + 1;\n";
    }
    return s;
}

inline std::vector<Shape> Shapes()
{
    const std::string budget = "instruction budget";
    return {
        { "a long format's literal text before a directive without a value, caught over and over",
            "t: Text(16 << 20) ~ \"%d\";\nfun F(){\n  while(true){ try{ t(); } catch(e){} }\n}\n", 3, budget },
        { "a named directive over and over, its value empty",
            "t: \"%(0)s%(k)s\";\n21.times{ t = t ~ t; }\nfun F(){\n  return t(\"\", k: \"\");\n}\n", 4, budget },
        { "a directive whose flags go on and on",
            "t: \"%\" ~ Repeated(\"-\", 16 << 20) ~ \"d\";\nfun F(){\n  while(true){ try{ t(1); } catch(e){} }\n}\n", 3, budget },
        { "a directive whose name is never closed",
            "t: \"%(\" ~ Text(16 << 20);\nfun F(){\n  while(true){ try{ t(1); } catch(e){} }\n}\n", 3, budget },
        { "to_i of a long numeral", "t: Digits(16 << 20);\nfun F(){\n  while(true){ t.to_i; }\n}\n", 3, budget },
        { "to_f of a long numeral", "t: \"0.\" ~ Digits(16 << 20);\nfun F(){\n  while(true){ t.to_f; }\n}\n", 3, budget },
        { "print of a long text", "t: Text(16 << 20);\nfun F(){\n  while(true){ print(t); }\n}\n", 3, budget },
        { "println of a long text", "t: Text(16 << 20);\nfun F(){\n  while(true){ println(t, t); }\n}\n", 3, budget },
        { "a text split into its characters over and over, each a new text",
            "t: Text(1 << 16);\nfun F(){\n  while(true){ t.split(\"\"); }\n}\n", 3, budget },
        { "an uncaught array that shares its parts", "fun F(){\n  a: [1];\n  28.times{ a = [a, a]; }\n  throw a;\n}\n", 4,
            "uncaught" },
        { "an uncaught array that holds a long text", "t: Text(1 << 20);\nfun F(){\n  throw [t];\n}\n", 3,
            "uncaught [0123456789abcdef" },
        // Code that neither calls nor jumps back between its charges: each instruction is
        // paid all the same, and out of budget names the loop's own line.
        { "straight-line code called in a loop",
            "x: 0;\nfun G(){\n" + StraightLine(6000, "  ") + "}\nfun F(){\n  while(true){ G(); }\n}\n", 6005, budget },
        { "an empty loop after a definition, at the top level", "x: 1;\nwhile(true){ }\n", 2, budget },
        { "an empty loop after a definition", "fun F(){\n  x: 1;\n  while(true){ }\n}\n", 3, budget },
        { "a loop whose body has no call",
            "fun F(){\n  x: 0;\n  while(true){\n" + StraightLine(3, "    ") + "  }\n}\n", 3, budget },
        { "a for loop whose body has no call",
            "fun F(){\n  x: 0;\n  for(;;){\n" + StraightLine(3, "    ") + "  }\n}\n", 3, budget },
        { "a counting loop",
            "fun F(){\n  x: 0;\n  n: 1 << 30;\n  for(i: 0; i < n; ++i){\n    x = x + 1;\n  }\n}\n", 4, budget },
        { "a loop over an endless iterable", "fun F(){\n  x: 0;\n  Endless(){ |v|\n    x = x + v;\n  }\n}\n", 3, budget },
        { "a straight-line method sent in a loop",
            "x: 0;\nclass C{ m(){\n" + StraightLine(6000, "  ") + "} }\nfun F(){\n  c: C();\n  while(true){ c.m(); }\n}\n",
            6006, budget },
        { "a straight-line fiber resumed in a loop",
            "x: 0;\nf: fiber{\n  while(true){\n" + StraightLine(6000, "    ") + "    yield 1;\n  }\n};\n"
            "fun F(){\n  while(true){ f(); }\n}\n", 3, budget },
        { "a straight-line callback of a library loop",
            "x: 0;\na: Array(1000);\nfun G(v){\n" + StraightLine(6000, "  ") + "}\nfun F(){\n  while(true){ a.map(G); }\n}\n",
            6006, budget },
    };
}

} // namespace xtalcharges
