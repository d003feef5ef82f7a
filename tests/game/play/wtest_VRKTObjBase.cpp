// The game-object base: setters, the work array and the world matrix.
#include "VRKTObjBase.h"

#include <gtest/gtest.h>

namespace {

// Counts the releases that reach a derived object.
class CCountingObject : public CVRKTObjBase {
public:
    // Every release is counted before the base Release runs, so the AllocWork test can see that
    // AllocWork reaches this override through the derived object without changing what the base
    // does.
    int Release() override
    {
        ++releases;
        return CVRKTObjBase::Release();
    }
    int releases = 0;
};

// Only the first three columns of the row are checked, with a 1e-5 tolerance, because a 90 degree
// turn in floats leaves tiny residues instead of exact zeros.
void ExpectRow(const D3DXMATRIX& m, int row, float x, float y, float z)
{
    EXPECT_NEAR(m.m[row][0], x, 1e-5f) << "row " << row;
    EXPECT_NEAR(m.m[row][1], y, 1e-5f) << "row " << row;
    EXPECT_NEAR(m.m[row][2], z, 1e-5f) << "row " << row;
}

} // namespace

TEST(VRKTObjBase, StartsZeroedWithThirtyTwoWorkEntries)
{
    CVRKTObjBase o;
    // A fresh object already holds 32 work entries, yet its world matrix is all zeros rather than
    // identity until UpdateWorldMatrix runs.
    EXPECT_EQ(o.GetWorkCount(), 32);
    EXPECT_EQ(*o.GetPosition(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(o.GetScreenPos()[0], 0.0f);
    EXPECT_EQ(o.GetWorldMatrix()->m[0][0], 0.0f);
    EXPECT_EQ(o.GetApp(), nullptr);
}

TEST(VRKTObjBase, NullPointersChangeNothing)
{
    CVRKTObjBase o;
    D3DXVECTOR3 p(1.0f, 2.0f, 3.0f);
    o.SetPosition(&p);
    // Each setter given null returns without touching its field, so the position set just before
    // survives all three calls.
    o.SetPosition(nullptr);
    o.SetSpeed(nullptr);
    o.SetScreenPos(nullptr);
    EXPECT_EQ(*o.GetPosition(), p);
    float s[2] = { 5.0f, 6.0f };
    o.SetScreenPos(s);
    EXPECT_EQ(o.GetScreenPos()[1], 6.0f);
}

TEST(VRKTObjBase, AllocWorkReleasesThroughTheDerivedObject)
{
    CCountingObject o;
    // A count of zero returns 1, leaves no entries and releases exactly once; a count of 4 also
    // returns 1 and keeps four entries.
    EXPECT_EQ(o.AllocWork(0), 1);
    EXPECT_EQ(o.GetWorkCount(), 0);
    EXPECT_EQ(o.releases, 1);
    EXPECT_EQ(o.AllocWork(4), 1);
    EXPECT_EQ(o.GetWorkCount(), 4);
    // Release returns 0 and empties the work array, which leaves the count at 0.
    EXPECT_EQ(o.Release(), 0);
    EXPECT_EQ(o.GetWorkCount(), 0);
}

TEST(VRKTObjBase, WorldMatrixIsScaleThenRotationThenPosition)
{
    CVRKTObjBase o;
    D3DXVECTOR3 position(7.0f, 8.0f, 9.0f);
    D3DXVECTOR3 scale(2.0f, 1.0f, 1.0f);
    D3DXVECTOR3 none(0.0f, 0.0f, 0.0f);
    o.SetPosition(&position);
    o.SetScale(&scale);
    o.SetRotation(&none);
    o.UpdateWorldMatrix();
    const D3DXMATRIX& m = *o.GetWorldMatrix();
    // Rows 0 to 2 are the scaled axes and row 3 the translation, so the x scale of 2 shows only in
    // m[0][0].
    ExpectRow(m, 0, 2.0f, 0.0f, 0.0f);
    ExpectRow(m, 1, 0.0f, 1.0f, 0.0f);
    ExpectRow(m, 3, 7.0f, 8.0f, 9.0f);

    // A quarter turn about y takes +x to -z; about x takes +y to +z.
    D3DXVECTOR3 one(1.0f, 1.0f, 1.0f);
    // Angles are in degrees: 90 in the y component gives the quarter turn checked below.
    D3DXVECTOR3 yaw(0.0f, 90.0f, 0.0f);
    o.SetScale(&one);
    o.SetRotation(&yaw);
    o.UpdateWorldMatrix();
    ExpectRow(*o.GetWorldMatrix(), 0, 0.0f, 0.0f, -1.0f);
    D3DXVECTOR3 pitch(90.0f, 0.0f, 0.0f);
    o.SetRotation(&pitch);
    o.UpdateWorldMatrix();
    ExpectRow(*o.GetWorldMatrix(), 1, 0.0f, 0.0f, 1.0f);
}
