-- Function calls: a small function in a loop, then naive recursion.
local function add(a, b) return a + b end
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
function main()
    local s = 0
    for i = 0, 2999999 do
        s = add(s, i) % 1000003
    end
    return s + fib(27)
end
