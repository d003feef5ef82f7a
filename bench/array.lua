-- Array work: appending, then reading and writing elements by index.
function main()
    local a = {}
    for i = 0, 999999 do
        a[#a + 1] = i % 100
    end
    local s = 0
    local n = #a
    for k = 0, 4 do
        for i = 1, n do
            s = s + a[i]
            a[i] = s % 7
        end
    end
    return s
end
