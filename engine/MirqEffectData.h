// Particle effect definitions read from the effect files, and the rules by which
// particles start, move and are drawn. Nothing here touches the device: the effect
// system (CMirqEffect) owns the pool and the sprite and calls these.
#pragma once
#include "MirqFieldParser.h"

#include <cstdint>
#include <string>
#include <vector>

class CMirqRandom;

// One emitter line of an effect file, in record order (not line order).
struct MirqEmitterRecord {
    int32_t kind;
    int32_t textureSlot;
    int32_t cellsAcross;
    int32_t cellsDown;
    int32_t delayMin;
    int32_t delayMax;
    int32_t lifeMin;
    int32_t lifeMax;
    float directionMin;
    float directionMax;
    float distanceMin;
    float distanceMax;
    float turnMin;
    float turnMax;
    int32_t travelEasing;
    float hBirthScaleMin;
    float hBirthScaleMax;
    float hDeathScaleMin;
    float hDeathScaleMax;
    float vBirthScaleMin;
    float vBirthScaleMax;
    float vDeathScaleMin;
    float vDeathScaleMax;
    int32_t scaleEasing;
    float innerBirthMin;
    float innerBirthMax;
    float innerDeathMin;
    float innerDeathMax;
    int32_t innerEasing;
    float rotationMin;
    float rotationMax;
    float rotationSpeedMin;
    float rotationSpeedMax;
    int32_t align;
    int32_t blend;
    int32_t alphaMode;
    int32_t fadeOutFrames;
    int32_t childEffect;
    int32_t childAge;
    int32_t childMode;
    float reserved[4];
    uint32_t colour;
};
static_assert(sizeof(MirqEmitterRecord) == 45 * 4, "45 32-bit values");

class MirqEmitterTable {
public:
    MirqEmitterTable() : m_records(nullptr), m_count(0) {}
    ~MirqEmitterTable() { Free(); }

    void SetCount(int32_t count);
    int32_t GetCount() const { return m_count; }
    const MirqEmitterRecord* GetRecord(int32_t index) const;
    int SetRecord(int32_t index, const MirqEmitterRecord* record);
    void Free();

private:
    MirqEmitterTable(const MirqEmitterTable&) = delete;
    MirqEmitterTable& operator=(const MirqEmitterTable&) = delete;

    MirqEmitterRecord* m_records;
    int32_t m_count;
};

class CMirqEffectData : public CMirqFieldParser {
public:
    CMirqEffectData() : m_effectCount(0), m_tables(nullptr), m_tableCount(0) {}
    ~CMirqEffectData() { Clear(); }

    void Load(const char* listName);
    int ParseEffectFile(int effect, const char* fileName);
    const MirqEmitterTable* GetTable(int effect) const;
    void Clear();
    int GetEffectCount() const { return m_effectCount; }

    // One emitter line into a record; missing and empty fields take their defaults.
    void ParseEmitterLine(const char* line, MirqEmitterRecord* record);

private:
    CMirqEffectData(const CMirqEffectData&) = delete;
    CMirqEffectData& operator=(const CMirqEffectData&) = delete;

    int32_t m_effectCount;
    MirqEmitterTable* m_tables;
    int32_t m_tableCount;  // tables made for the list; effects fill them from 0
};

// Removes a trailing newline and carriage return, nothing else.
void MirqCutLineEnd(char* line);
// The two names of a control file; false when it cannot be opened. A missing line gives "".
bool MirqReadEffectControl(const char* fileName, std::string* textureList, std::string* effectList);
// One picture name a line; false when the list cannot be opened.
bool MirqReadTextureList(const char* fileName, std::vector<std::string>* names);

// One slot of the particle pool.
struct MirqParticle {
    int32_t kind;
    int32_t textureSlot;
    int32_t cellsAcross;
    int32_t cellsDown;
    int32_t delay;
    int32_t age;
    int32_t life;
    int32_t travelEasing;
    float hBirthScale;
    float hDeathScale;
    float vBirthScale;
    float vDeathScale;
    int32_t scaleEasing;
    float innerBirthRatio;
    float innerRatio;
    float innerDeathRatio;
    int32_t innerEasing;
    float hScale;
    float vScale;
    float rotation;
    float rotationSpeed;
    int32_t alphaMode;
    int32_t fadeOutFrames;
    float x;
    float y;
    float originX;
    float originY;
    float targetX;
    float targetY;
    float direction;
    float turn;
    float distance;
    int32_t blend;
    int32_t owner;
    int32_t childEffect;
    int32_t childMode;
    int32_t childAge;
    uint32_t colour;
};

// Starts one particle per emitter of the effect; -1 when the effect is not loaded.
int MirqParticleSpawn(const CMirqEffectData* data, CMirqRandom* random, MirqParticle* pool,
                      int32_t poolSize, int effect, float x, float y, int owner, float rotationOffset);
// Moves every particle by one frame, starting child effects as they fall due.
void MirqParticleUpdate(const CMirqEffectData* data, CMirqRandom* random, MirqParticle* pool,
                        int32_t poolSize);
void MirqParticleClearAll(MirqParticle* pool, int32_t poolSize);

enum MirqParticleShape {
    MirqParticleShapeNone = 0,
    MirqParticleShapePicture = 1,  // whole picture (one cell)
    MirqParticleShapeCell = 2,     // one cell of the picture
    MirqParticleShapeOutline = 3,  // closed line strip
    MirqParticleShapeRing = 4,     // closed textured strip, outer and inner points
};

// What drawing one particle takes.
struct MirqParticleDraw {
    int32_t shape;
    int32_t presets[2];
    int32_t presetCount;  // 2 when the particle is drawn twice
    int32_t alpha;
    float rect[4];        // picture cell: u0, v0, u1, v1
    int32_t pointCount;   // outline and ring: (x, y) pairs in the point array
    uint32_t lineColour;  // outline: the tint with the alpha in its top byte
};

// The vertices the sprite has left for the two point shapes: an outline of s sides takes
// s + 1 line vertices, a ring 2s + 2 strip vertices.
struct MirqParticleRoom {
    int32_t lineVertices;
    int32_t stripVertices;
};

int MirqParticleAlpha(const MirqParticle& particle);
void MirqParticleCellRect(const MirqParticle& particle, float* rect);
// Fills the draw and, for outlines and rings, the points; false when nothing is drawn,
// also when the shape's sides do not fit the room (the draw would refuse it).
bool MirqParticlePlan(const MirqParticle& particle, const MirqParticleRoom& room, MirqParticleDraw* draw,
                      std::vector<float>* points);
