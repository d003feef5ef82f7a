-- Formatted text: a score line made from numbers and text, measured.
function main()
    local total = 0
    for i = 0, 199999 do
        local s = string.format("%05d:%s:%.2f", i % 100000, "id", i * 0.5)
        total = total + #s
    end
    return total
end
