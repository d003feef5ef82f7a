-- Coroutines: two of them resumed in turn, each handing its value on to the other.
function main()
    local ping = coroutine.wrap(function(n) while true do n = coroutine.yield(n + 1) end end)
    local pong = coroutine.wrap(function(n) while true do n = coroutine.yield(n * 3 % 1000003) end end)
    local v = 0
    for i = 0, 999999 do
        v = pong(ping(v))
    end
    return v
end
