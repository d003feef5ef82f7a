-- lua5.4 run.lua WORKLOAD.lua: prints the CPU seconds of main() and its result.
dofile(arg[1])
local start = os.clock()
local result = main()
io.write(string.format("%.6f %s\n", os.clock() - start, tostring(result)))
