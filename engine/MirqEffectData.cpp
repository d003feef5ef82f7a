/*
 * Reads effect definitions from text files and runs the particles they describe. Load reads a list
 * of effect file names, and ParseEffectFile turns each line of an effect file into an emitter
 * record by walking kEmitterFields, so an effect is a table of emitters. MirqParticleSpawn makes
 * one particle per emitter, drawing each value between the record's bounds and placing it in the
 * first free pool slot. MirqParticleUpdate ages, moves and scales particles and frees them at the
 * end of life. MirqParticlePlan turns one particle into presets, alpha, a cell rectangle or
 * polygon points for drawing.
 */
#include "MirqEffectData.h"

#include "MirqLog.h"
#include "MirqPi.h"
#include "MirqRandom.h"
#include "MirqTextCopy.h"
#include "MirqTextFile.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

const int CONTROL_LINE_MAX = 260;
const int LIST_LINE_MAX = 256;
const int EFFECT_LINE_MAX = 4096;

enum FieldReader { ReaderInt, ReaderFloat, ReaderHex, ReaderFlag };

// Default of a field: a constant, or (copyOf >= 0) the value of an earlier line field.
struct EmitterField {
    size_t offset;
    FieldReader reader;
    float defaultFloat;
    int32_t defaultInt;
    // A zero-based index into the same line's fields; only float fields use it, and only to copy
    // fields read earlier.
    int copyOf;
};

#define FIELD_I(member, def) { offsetof(MirqEmitterRecord, member), ReaderInt, 0.0f, def, -1 }
#define FIELD_F(member) { offsetof(MirqEmitterRecord, member), ReaderFloat, 0.0f, 0, -1 }
// The macro takes a one-based line position: FIELD_COPY(vBirthScaleMin, 14) copies field 13,
// hBirthScaleMin, when the vertical field is left empty.
#define FIELD_COPY(member, line) { offsetof(MirqEmitterRecord, member), ReaderFloat, 0.0f, 0, (line) - 1 }

// The 45 fields in line order.
const EmitterField kEmitterFields[45] = {
    FIELD_I(kind, -1),
    FIELD_I(textureSlot, 0),
    FIELD_I(cellsAcross, 0),
    FIELD_I(cellsDown, 0),
    FIELD_I(delayMin, 0),
    FIELD_I(delayMax, 0),
    FIELD_I(lifeMin, 0),
    FIELD_I(lifeMax, 0),
    FIELD_F(directionMin),
    FIELD_F(directionMax),
    FIELD_F(distanceMin),
    FIELD_F(distanceMax),
    FIELD_I(travelEasing, 0),
    FIELD_F(hBirthScaleMin),
    FIELD_F(hBirthScaleMax),
    FIELD_F(hDeathScaleMin),
    FIELD_F(hDeathScaleMax),
    FIELD_I(scaleEasing, 0),
    FIELD_F(rotationMin),
    FIELD_F(rotationMax),
    FIELD_F(rotationSpeedMin),
    FIELD_F(rotationSpeedMax),
    FIELD_I(blend, 0),
    FIELD_I(alphaMode, 0),
    FIELD_I(childEffect, 0),
    FIELD_F(reserved[0]),
    FIELD_F(reserved[1]),
    FIELD_F(reserved[2]),
    FIELD_F(reserved[3]),
    { offsetof(MirqEmitterRecord, colour), ReaderHex, 0.0f, 0xFFFFFF, -1 },
    FIELD_I(innerEasing, 0),
    FIELD_F(innerBirthMin),
    FIELD_F(innerBirthMax),
    FIELD_F(innerDeathMin),
    FIELD_F(innerDeathMax),
    FIELD_I(fadeOutFrames, 0),
    FIELD_I(childAge, 0),
    FIELD_I(childMode, 0),
    FIELD_F(turnMin),
    FIELD_F(turnMax),
    FIELD_COPY(vBirthScaleMin, 14),
    FIELD_COPY(vBirthScaleMax, 15),
    FIELD_COPY(vDeathScaleMin, 16),
    FIELD_COPY(vDeathScaleMax, 17),
    { offsetof(MirqEmitterRecord, align), ReaderFlag, 0.0f, 0, -1 },
};

#undef FIELD_I
#undef FIELD_F
#undef FIELD_COPY

// Every reader writes four bytes at the offset with memcpy, so each member a field names must be a
// four-byte int, float or unsigned.
void* FieldAt(MirqEmitterRecord* record, size_t offset)
{
    return reinterpret_cast<char*>(record) + offset;
}

// True when the first comma field of the line is empty: that line ends a list.
bool FirstFieldEmpty(CMirqFieldParser* parser, const char* line)
{
    char field[EFFECT_LINE_MAX];
    return parser->ReadString(line, field, sizeof(field)) == 0;
}

int32_t AtLeastOne(int32_t value)
{
    return value < 1 ? 1 : value;
}

// Integer draw between two values: only a positive range is drawn. The range in 64 bits:
// one wider than a draw takes is drawn over its first 2^31 - 1 values.
int32_t DrawInt(CMirqRandom* random, int32_t smallest, int32_t largest)
{
    int64_t range = static_cast<int64_t>(largest) - smallest;
    if (range > 0) {
        // Bounds 3 and 7 give a range of 4, so the result is 3 + RandomInt(5).
        int64_t n = range < INT32_MAX ? range + 1 : INT32_MAX;
        return static_cast<int32_t>(smallest + random->RandomInt(static_cast<int32_t>(n)));
    }
    // An empty or reversed range returns largest unchanged: bounds 7 and 3 give 3.
    return largest;
}

// Float draw between two values: only a range that is not empty is drawn.
float DrawFloat(CMirqRandom* random, float smallest, float largest)
{
    if (smallest == largest) {
        return smallest;
    }
    return smallest + random->RandomFloat(largest - smallest);
}

void SetTarget(MirqParticle* p)
{
    // Direction is in degrees: 90 with a distance of 10 puts the target 10 along +y from the
    // origin.
    float d = p->direction / 180.0f * MIRQ_PI;
    p->targetX = p->originX + std::cos(d) * p->distance;
    p->targetY = p->originY + std::sin(d) * p->distance;
}

// The ease products reach life to the ninth power (a cubic travel easing cubed again by
// the scale easing), far past 64 bits for long lives: the fraction is worked in double.
struct Ease {
    // Numerator of the eased fraction that Apply multiplies in; f is its denominator.
    double c;
    double f;
};

double Square(double v)
{
    return v * v;
}

double Cube(double v)
{
    return v * v * v;
}

Ease TravelEase(int32_t easing, double n, double l)
{
    // n is the age and l the life. Case 1 eases out, 2 eases in, 3 runs from 1 down to 0, 4 and 5
    // are the cubic in and out, and any other value is linear. With l 10 and n 5, case 1 gives
    // 75/100 and case 2 gives 25/100.
    switch (easing) {
    case 1: return { Square(l) - Square(l - n), Square(l) };
    case 2: return { Square(n), Square(l) };
    case 3: return { l - n, l };
    case 4: return { Cube(n), Cube(l) };
    case 5: return { Cube(l) - Cube(l - n), Cube(l) };
    default: return { n, l };
    }
}

Ease ScaleEase(int32_t easing, Ease e, double n, double l)
{
    // 1 is plain linear. 2 and 4 ease the travel fraction out by square and cube, 3 and 5 ease it
    // in, and other values keep the travel fraction.
    switch (easing) {
    case 1: return { n, l };
    case 2: return { Square(e.f) - Square(e.f - e.c), Square(e.f) };
    case 3: return { Square(e.c), Square(e.f) };
    case 4: return { Cube(e.f) - Cube(e.f - e.c), Cube(e.f) };
    case 5: return { Cube(e.c), Cube(e.f) };
    default: return e;
    }
}

Ease InnerEase(int32_t easing, double n, double l)
{
    // 2 eases out, 3 eases in, and any other value is linear.
    switch (easing) {
    case 2: return { Square(l) - Square(l - n), Square(l) };
    case 3: return { Square(n), Square(l) };
    default: return { n, l };
    }
}

float Apply(float from, float to, Ease e)
{
    // Every denominator from these helpers is a power of the life, which Update keeps at least 1,
    // so e.f is not zero there.
    return from + (to - from) * static_cast<float>(e.c / e.f);
}

void SpawnChild(const CMirqEffectData* data, CMirqRandom* random, MirqParticle* pool, int32_t poolSize,
                const MirqParticle& parent)
{
    // The child starts where the parent is now, with effect childEffect - 1 (so 0 means none), no
    // owner and no rotation offset.
    MirqParticleSpawn(data, random, pool, poolSize, parent.childEffect - 1, parent.x, parent.y, -1, 0.0f);
}

} // namespace

void MirqEmitterTable::SetCount(int32_t count)
{
    Free();
    if (count <= 0) {
        return;
    }
    // Records are value-initialised to zero. A count of zero or less, or a failed allocation,
    // leaves an empty table.
    m_records = new (std::nothrow) MirqEmitterRecord[count]();
    if (m_records) {
        m_count = count;
    }
}

const MirqEmitterRecord* MirqEmitterTable::GetRecord(int32_t index) const
{
    if (!m_records || index < 0 || index >= m_count) {
        return nullptr;
    }
    return &m_records[index];
}

int MirqEmitterTable::SetRecord(int32_t index, const MirqEmitterRecord* record)
{
    if (!m_records || !record || index < 0 || index >= m_count) {
        return -1;
    }
    m_records[index] = *record;
    return 0;
}

void MirqEmitterTable::Free()
{
    delete[] m_records;
    m_records = nullptr;
    m_count = 0;
}

void CMirqEffectData::Clear()
{
    delete[] m_tables;
    m_tables = nullptr;
    m_tableCount = 0;
    m_effectCount = 0;
}

const MirqEmitterTable* CMirqEffectData::GetTable(int effect) const
{
    // Effects are numbered by m_effectCount, the files that loaded, not by list lines.
    if (effect < 0 || effect >= m_effectCount) {
        return nullptr;
    }
    return &m_tables[effect];
}

void CMirqEffectData::Load(const char* listName)
{
    Clear();
    CMirqTextFile file(LIST_LINE_MAX);
    if (!file.Open(listName)) {
        return;
    }
    int32_t names = 0;
    // The first pass counts names up to the first line with an empty first field; that count sizes
    // the table array.
    while (const char* line = file.NextLine()) {
        if (FirstFieldEmpty(this, line)) {
            break;
        }
        ++names;
    }
    file.Rewind();
    if (names > 0) {
        m_tables = new (std::nothrow) MirqEmitterTable[names];
        m_tableCount = m_tables ? names : 0;
    }
    const char* line;
    for (int32_t i = 0; i < m_tableCount && (line = file.NextLine()); ++i) {
        char name[LIST_LINE_MAX];
        ReadString(line, name, sizeof(name));
        // A missing or empty file leaves its number to the next file.
        if (ParseEffectFile(m_effectCount, name) != 0) {
            ++m_effectCount;
        }
    }
    char message[128];
    std::snprintf(message, sizeof(message), "Info:[%d]個のエフェクトファイルを読み込みました。", m_effectCount);
    MirqLogWrite(message);
    if (m_effectCount == 0) {
        file.NothingUsed();
    }
}

int CMirqEffectData::ParseEffectFile(int effect, const char* fileName)
{
    // Returns the number of lines read, or 0 when nothing loads.
    if (!fileName || effect < 0 || effect >= m_tableCount) {
        return 0;
    }
    // One buffer for the whole file: lines go up to 4095 characters.
    CMirqTextFile file(EFFECT_LINE_MAX);
    if (!file.Open(fileName)) {
        return 0;
    }
    int32_t emitters = 0;
    // Emitters are the lines before the first empty first field; later lines never count, even if
    // filled in.
    bool inRun = true;
    while (const char* line = file.NextLine()) {
        if (inRun && FirstFieldEmpty(this, line)) {
            inRun = false;
        }
        if (inRun) {
            ++emitters;
        }
    }
    MirqEmitterTable& table = m_tables[effect];
    table.SetCount(emitters);
    file.Rewind();
    int lines = 0;
    while (const char* line = file.NextLine()) {
        // Every line is counted for the return value, but only the first GetCount() lines become
        // records. A failed SetCount leaves that count at 0.
        if (lines < table.GetCount()) {
            MirqEmitterRecord record;
            ParseEmitterLine(line, &record);
            table.SetRecord(lines, &record);
        }
        ++lines;
    }
    char message[128];
    std::snprintf(message, sizeof(message), "Info:[%d]個のエフェクトデータを読み込みました。", lines);
    MirqLogWrite(message);
    return lines;
}

void CMirqEffectData::ParseEmitterLine(const char* line, MirqEmitterRecord* record)
{
    // The line is read left to right. Each read reports the characters it took, and the position
    // moves past them and one comma. For "3,,10": kind reads 3 and moves to 2, the texture slot
    // reads nothing and defaults to 0, then cellsAcross reads 10.
    std::memset(record, 0, sizeof(*record));
    size_t length = line ? std::strlen(line) : 0;
    size_t position = 0;
    // The floats of this line so far, indexed like kEmitterFields, for the copy defaults.
    float lineFloats[45] = {};
    for (int i = 0; i < 45; ++i) {
        const EmitterField& field = kEmitterFields[i];
        void* out = FieldAt(record, field.offset);
        // Past the end of the line every field is empty: nothing is read there.
        const char* text = position < length ? line + position : "";
        int taken = 0;
        switch (field.reader) {
        case ReaderInt: {
            int value = 0;
            taken = ReadInt(text, &value);
            // An empty field takes the default, so an empty kind gives -1, which spawning skips.
            int32_t v = taken > 0 ? value : field.defaultInt;
            std::memcpy(out, &v, sizeof(v));
            break;
        }
        case ReaderFloat: {
            float value = 0.0f;
            taken = ReadFloat(text, &value);
            if (taken == 0) {
                // An empty float field takes an earlier field's value, or 0.
                value = field.copyOf >= 0 ? lineFloats[field.copyOf] : field.defaultFloat;
            }
            // Stored even when defaulted, so a later copy sees the value the field ended up with.
            lineFloats[i] = value;
            std::memcpy(out, &value, sizeof(value));
            break;
        }
        case ReaderHex: {
            int value = 0;
            taken = ReadHex(text, &value);
            uint32_t v = taken > 0 ? static_cast<uint32_t>(value) : static_cast<uint32_t>(field.defaultInt);
            std::memcpy(out, &v, sizeof(v));
            break;
        }
        case ReaderFlag: {
            int value = 0;
            taken = ReadFlag(text, &value);
            int32_t v = taken > 0 ? value : field.defaultInt;
            std::memcpy(out, &v, sizeof(v));
            break;
        }
        }
        // Past the line end, taken is 0 and the position still grows by one per field, so it stays
        // past the length.
        position += static_cast<size_t>(taken) + 1;
    }
}

void MirqCutLineEnd(char* line)
{
    size_t n = std::strlen(line);
    // Strips every trailing CR and LF, so Windows and Unix line ends both give the bare name.
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) {
        line[--n] = '\0';
    }
}

bool MirqReadEffectControl(const char* fileName, std::string* textureList, std::string* effectList)
{
    CMirqTextFile file(CONTROL_LINE_MAX);
    if (!file.Open(fileName)) {
        return false;
    }
    std::string* names[2] = { textureList, effectList };
    for (std::string* name : names) {
        char line[CONTROL_LINE_MAX];
        const char* read = file.NextLine();
        // Copied into a local buffer so that the line end can be cut.
        MirqCopyBounded(line, sizeof(line), read ? read : "");
        MirqCutLineEnd(line);
        name->assign(line);
    }
    return true;
}

bool MirqReadTextureList(const char* fileName, std::vector<std::string>* names)
{
    // Cleared first, so a failed open leaves an empty list.
    names->clear();
    CMirqTextFile file(LIST_LINE_MAX);
    if (!file.Open(fileName)) {
        return false;
    }
    // Every line becomes a name, blank ones included, which keeps line i equal to texture slot i.
    while (const char* read = file.NextLine()) {
        char line[LIST_LINE_MAX];
        MirqCopyBounded(line, sizeof(line), read);
        MirqCutLineEnd(line);
        names->push_back(line);
    }
    return true;
}

int MirqParticleSpawn(const CMirqEffectData* data, CMirqRandom* random, MirqParticle* pool,
                      int32_t poolSize, int effect, float x, float y, int owner, float rotationOffset)
{
    // Returns -1 for an unknown effect, otherwise 0. A particle that finds no free slot is
    // dropped, one emitter at a time.
    const MirqEmitterTable* table = data ? data->GetTable(effect) : nullptr;
    if (!table) {
        return -1;
    }
    for (int32_t i = 0; i < table->GetCount(); ++i) {
        const MirqEmitterRecord& r = *table->GetRecord(i);
        // Such a particle could never be moved, drawn or freed.
        if (r.kind <= 0) {
            continue;
        }
        MirqParticle p;
        std::memset(&p, 0, sizeof(p));
        p.kind = r.kind;
        p.textureSlot = r.textureSlot;
        p.cellsAcross = r.cellsAcross;
        p.cellsDown = r.cellsDown;
        p.delay = DrawInt(random, r.delayMin, r.delayMax);
        p.life = DrawInt(random, r.lifeMin, r.lifeMax);
        p.x = x;
        p.y = y;
        p.originX = x;
        p.originY = y;
        // Direction always goes through RandomFloat, with a span of 0 when both bounds are equal.
        p.direction = r.directionMin + random->RandomFloat(r.directionMax - r.directionMin);
        p.turn = DrawFloat(random, r.turnMin, r.turnMax);
        p.distance = DrawFloat(random, r.distanceMin, r.distanceMax);
        // Fixed from origin, direction and distance here; Update recomputes it as the direction
        // turns.
        SetTarget(&p);
        p.travelEasing = r.travelEasing;
        p.hBirthScale = DrawFloat(random, r.hBirthScaleMin, r.hBirthScaleMax);
        p.hDeathScale = DrawFloat(random, r.hDeathScaleMin, r.hDeathScaleMax);
        p.vBirthScale = DrawFloat(random, r.vBirthScaleMin, r.vBirthScaleMax);
        p.vDeathScale = DrawFloat(random, r.vDeathScaleMin, r.vDeathScaleMax);
        p.scaleEasing = r.scaleEasing;
        // Only kind 5 draws inner ratios. Every other kind keeps 0 from the memset, so a kind 7
        // ring's inner points sit at the particle's centre.
        if (p.kind == 5) {
            p.innerBirthRatio = DrawFloat(random, r.innerBirthMin, r.innerBirthMax);
            p.innerDeathRatio = DrawFloat(random, r.innerDeathMin, r.innerDeathMax);
            p.innerEasing = r.innerEasing;
        }
        p.blend = r.blend;
        p.alphaMode = r.alphaMode;
        p.fadeOutFrames = r.fadeOutFrames;
        p.childEffect = r.childEffect;
        p.childAge = r.childAge;
        p.childMode = r.childMode;
        p.colour = r.colour;
        p.owner = owner;
        // Align 1 points the particle along its travel and turns it with the path. Otherwise a
        // fixed rotation gets the caller's offset added, and a drawn rotation ignores it.
        if (r.align == 1) {
            p.rotation = p.direction;
            p.rotationSpeed = p.turn;
        } else {
            if (r.rotationMin == r.rotationMax) {
                p.rotation = r.rotationMax + rotationOffset;
            } else {
                p.rotation = r.rotationMin + random->RandomFloat(r.rotationMax - r.rotationMin);
            }
            p.rotationSpeed = DrawFloat(random, r.rotationSpeedMin, r.rotationSpeedMax);
        }
        // The first free slot (kind 0) takes the particle, found by a linear scan.
        for (int32_t s = 0; s < poolSize; ++s) {
            if (pool[s].kind == 0) {
                pool[s] = p;
                break;
            }
        }
    }
    return 0;
}

void MirqParticleUpdate(const CMirqEffectData* data, CMirqRandom* random, MirqParticle* pool,
                        int32_t poolSize)
{
    for (int32_t i = 0; i < poolSize; ++i) {
        MirqParticle& p = pool[i];
        if (p.kind <= 0) {
            continue;
        }
        // Counted down only while it waits: a delay from the file may be the int minimum.
        if (p.delay > 0) {
            --p.delay;
        }
        if (p.delay > 0) {
            continue;
        }
        ++p.age;
        // A life of 0 or 1 ends on the first frame after the delay. With childMode 2 the child
        // effect starts first.
        if (p.age >= p.life) {
            if (p.childEffect > 0 && p.childMode == 2) {
                SpawnChild(data, random, pool, poolSize, p);
            }
            // Kind 0 frees the slot for the next spawn.
            p.kind = 0;
            continue;
        }
        double n = p.age;
        // Kept at least 1, so no ease denominator is zero.
        double l = AtLeastOne(p.life);
        Ease travel = TravelEase(p.travelEasing, n, l);

        p.direction += p.turn;
        // The direction turns each frame and the target is recomputed from it, so a nonzero turn
        // curves the path.
        SetTarget(&p);
        // Kinds 1, 4 and 5 go from origin to target, and every other kind goes from target to
        // origin. Linear, life 10, age 2, origin 0 and target 10: kind 1 is at 2, kind 2 at 8.
        bool outwards = p.kind == 1 || p.kind == 4 || p.kind == 5;
        float fromX = outwards ? p.originX : p.targetX;
        float fromY = outwards ? p.originY : p.targetY;
        float toX = outwards ? p.targetX : p.originX;
        float toY = outwards ? p.targetY : p.originY;
        p.x = Apply(fromX, toX, travel);
        p.y = Apply(fromY, toY, travel);

        Ease scale = ScaleEase(p.scaleEasing, travel, n, l);
        Ease inner = InnerEase(p.innerEasing, n, l);
        p.innerRatio = Apply(p.innerBirthRatio, p.innerDeathRatio, inner);
        // Easing 0 holds the birth scale, and vScale takes hBirthScale, not vBirthScale.
        if (p.scaleEasing != 0) {
            p.hScale = Apply(p.hBirthScale, p.hDeathScale, scale);
            p.vScale = Apply(p.vBirthScale, p.vDeathScale, scale);
        } else {
            p.hScale = p.hBirthScale;
            p.vScale = p.hBirthScale;
        }

        if (p.childEffect > 0) {
            // Mode 1 spawns every active frame. Any mode spawns when the age equals childAge, and
            // mode 2 adds one at death. A child placed in a later slot is updated in this same
            // pass.
            if (p.childMode == 1 || p.age == p.childAge) {
                SpawnChild(data, random, pool, poolSize, p);
            }
        }
        p.rotation += p.rotationSpeed;
    }
}

void MirqParticleClearAll(MirqParticle* pool, int32_t poolSize)
{
    for (int32_t i = 0; i < poolSize; ++i) {
        pool[i].kind = 0;
    }
}

namespace {

// The fade rules by kind and alpha mode, before the clamp: kind 2 fading in over a
// quarter of its life (travel easing 2) climbs to three times 255.
int64_t FadeAlpha(const MirqParticle& p)
{
    int64_t n = p.age;
    int64_t l = AtLeastOne(p.life);
    // The fade length is a quarter of the life for travel easing 2, otherwise half, and never
    // under 1: life 100 gives 50, or 25 with easing 2.
    int64_t half = AtLeastOne(static_cast<int32_t>(p.travelEasing == 2 ? l / 4 : l / 2));
    int64_t left = l - n;
    if (p.fadeOutFrames > 0) {
        // fadeOutFrames overrides the kind rules: full until that many frames remain, then linear
        // down. Fade 20 with 10 frames left gives 127.
        return left <= p.fadeOutFrames ? left * 255 / p.fadeOutFrames : 255;
    }
    if (p.kind == 1) {
        if (p.alphaMode == 0) {
            // Kind 1 fades out over the last fade length: life 100, length 50, age 75 leaves 25,
            // so 25 * 255 / 50 = 127.
            return n > l - half ? left * 255 / half : 255;
        }
        if (p.alphaMode == 3) {
            // Mode 3 fades out linearly across the whole life.
            return left * 255 / l;
        }
        return 255;
    }
    if (p.kind == 2) {
        if (p.alphaMode == 0) {
            // Kind 2 climbs by 255 per fade length until age l - half: life 100, length 50, age 25
            // gives 127.
            return n < l - half ? n * 255 / half : 255;
        }
        if (p.alphaMode == 3) {
            return n * 255 / l;
        }
        return 255;
    }
    // Every other kind and mode is fully opaque.
    return 255;
}

} // namespace

int MirqParticleAlpha(const MirqParticle& p)
{
    // The presets take the low 8 bits of the alpha: a larger value would wrap.
    int64_t alpha = FadeAlpha(p);
    if (alpha < 0) {
        return 0;
    }
    if (alpha > 255) {
        return 255;
    }
    return static_cast<int>(alpha);
}

void MirqParticleCellRect(const MirqParticle& p, float* rect)
{
    int64_t across = AtLeastOne(p.cellsAcross);
    // age x cells / life, split by the life so that no product passes 64 bits with cell
    // counts from the file near the int range: exact while the age is within the life,
    // and an age beyond it (never drawn: the update frees it) counts as the life.
    int64_t cells = across * p.cellsDown;
    int64_t life = AtLeastOne(p.life);
    int64_t age = p.age < 0 ? 0 : p.age > life ? life : p.age;
    int64_t frame = cells / life * age + cells % life * age / life;
    // Cells are numbered row by row. Across 4, down 2, life 80, age 50 gives frame 5, row 1,
    // column 1, so the rect is (0.25, 0.5) to (0.5, 1.0).
    int64_t row = frame / across;
    int64_t column = frame % across;
    float fa = static_cast<float>(across);
    float fd = static_cast<float>(p.cellsDown);
    rect[0] = static_cast<float>(column) / fa;
    rect[1] = static_cast<float>(row) / fd;
    rect[2] = static_cast<float>(column + 1) / fa;
    rect[3] = static_cast<float>(row + 1) / fd;
}

bool MirqParticlePlan(const MirqParticle& p, const MirqParticleRoom& room, MirqParticleDraw* draw,
                      std::vector<float>* points)
{
    std::memset(draw, 0, sizeof(*draw));
    points->clear();
    // Kinds outside 1 to 7 are not drawn.
    if (p.kind <= 0 || p.kind > 7) {
        return false;
    }
    // Blend picks one or two sprite presets; blend 3 draws with presets 3 and 4 in turn.
    switch (p.blend) {
    case 0: draw->presets[0] = 4; draw->presetCount = 1; break;
    case 1: draw->presets[0] = 7; draw->presetCount = 1; break;
    case 2: draw->presets[0] = 3; draw->presetCount = 1; break;
    case 3: draw->presets[0] = 3; draw->presets[1] = 4; draw->presetCount = 2; break;
    default: return false;  // no preset for it
    }
    draw->alpha = MirqParticleAlpha(p);
    MirqParticleCellRect(p, draw->rect);
    if (p.kind <= 3) {
        // Kinds 1 to 3 are pictures: a one-by-one cell count draws the whole picture, any other
        // count draws the cell rect.
        draw->shape = (p.cellsAcross == 1 && p.cellsDown == 1) ? MirqParticleShapePicture : MirqParticleShapeCell;
        return true;
    }
    int32_t s = p.cellsDown;
    // For kinds 4 to 7, cellsDown is the side count; fewer than 3 sides is skipped.
    if (s < 3) {
        return false;
    }
    // Kinds 5 and 7 are rings of outer and inner point pairs; 4 and 6 are outlines.
    bool ring = p.kind == 5 || p.kind == 7;
    // The side count comes from the file: one the sprite cannot hold is neither worked
    // out nor given room, in 64 bits so that no count wraps.
    int64_t vertices = ring ? 2 * static_cast<int64_t>(s) + 2 : static_cast<int64_t>(s) + 1;
    // With 6 sides, a ring needs 14 strip vertices and an outline 7 line vertices.
    if (vertices > (ring ? room.stripVertices : room.lineVertices)) {
        return false;
    }
    points->reserve(static_cast<size_t>(s) * (ring ? 4 : 2));
    for (int32_t j = 0; j < s; ++j) {
        // Vertex j sits at (j + rotation) / s of a full turn, so here rotation counts sides, not
        // degrees: a rotation of 1 turns the shape by one side.
        float a = (static_cast<float>(j) + p.rotation) * 2.0f * MIRQ_PI / static_cast<float>(s);
        float c = std::cos(a);
        float sn = std::sin(a);
        // hScale is the outer radius; the inner radius is hScale times innerRatio.
        points->push_back(p.x + c * p.hScale);
        points->push_back(p.y + sn * p.hScale);
        if (ring) {
            float inner = p.hScale * p.innerRatio;
            points->push_back(p.x + c * inner);
            points->push_back(p.y + sn * inner);
        }
    }
    draw->shape = ring ? MirqParticleShapeRing : MirqParticleShapeOutline;
    // The count of x, y pairs written: s for an outline, 2s for a ring.
    draw->pointCount = ring ? 2 * s : s;
    // Keeps the particle's RGB and puts the alpha's low byte on top: colour 0xFF8000 with alpha
    // 127 gives 0x7FFF8000.
    draw->lineColour = (p.colour & 0x00FFFFFFu) | (static_cast<uint32_t>(draw->alpha & 0xFF) << 24);
    return true;
}
