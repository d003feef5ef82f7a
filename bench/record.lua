-- Member get/set and methods on a record, the way an enemy script works on its record.
local Enemy = {}
Enemy.__index = Enemy
function Enemy.new()
    return setmetatable({ PosX = 0.0, PosY = 0.0, SpeedX = 0.0, RotZ = 0.0, Timer = 0,
                          vars = { [0] = 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 } }, Enemy)
end
function Enemy:GetVariable(i) return self.vars[i] or 0.0 end
function Enemy:SetVariable(i, v)
    if i >= 0 and i < 8 then self.vars[i] = v; return v end
    return 0.0
end
local function script(e)
    e.Timer = e.Timer + 1
    e.PosX = e.PosX + e.SpeedX
    e.PosY = e.PosY - 1.5
    if e.Timer % 60 == 30 then
        e:SetVariable(0, e:GetVariable(0) + 1.0)
    end
    if e:GetVariable(0) >= 5.0 then e.SpeedX = 2.0 end
    e.RotZ = e.SpeedX * e.SpeedX
end
function main()
    local e = Enemy.new()
    e.SpeedX = 0.5
    for i = 0, 999999 do
        script(e)
    end
    return e.Timer + math.floor(e:GetVariable(0))
end
