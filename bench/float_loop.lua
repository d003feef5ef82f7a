-- Float arithmetic in a loop: a damped integrator.
function main()
    local x = 0.0
    local v = 1.0
    local a = 0.001
    for i = 0, 4999999 do
        v = v * 0.9999 + a
        x = x + v * 0.5 - x * 0.0001
    end
    return math.floor(x)
end
