// An effect whose pixel shader uses a name that nothing declares (line 6).
float4 g_tint;

float4 Shade() : COLOR0
{
    return g_tint * g_missing;
}

technique T
{
    pass P
    {
        PixelShader = compile ps_2_0 Shade();
    }
}
