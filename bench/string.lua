-- String work: building texts from numbers, measuring and joining them.
function main()
    local total = 0
    for i = 0, 299999 do
        local s = "id" .. tostring(i) .. ":" .. tostring(i % 7)
        total = total + #s
    end
    for k = 0, 19 do
        local parts = {}
        for i = 0, 999 do
            parts[#parts + 1] = tostring(i)
        end
        total = total + #table.concat(parts, ",")
    end
    return total
end
