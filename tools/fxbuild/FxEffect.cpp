/*
 * Classifies parameter types by the FxParameterType ranges and the object class.
 */
#include "FxEffect.h"

bool FxIsTexture(uint32_t type)
{
    return type >= FxTypeTexture && type <= FxTypeTextureCube;
}

bool FxIsSampler(uint32_t type)
{
    return type >= FxTypeSampler && type <= FxTypeSamplerCube;
}

bool FxIsNumeric(const FxType& type)
{
    return type.cls != FxClassObject;
}
