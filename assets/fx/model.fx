// Lit, textured models: two directional lights with a specular highlight.
// Technique BasicTech, pass 0. Skinned meshes arrive skinned already, with an identity
// world; the bone parameters are declared for the program to set.
float4x4 g_world;
float4x4 g_world_inv;
float4x4 g_bones[30];
float4x4 g_bones_inv[30];
int g_bone_count;
float4x4 g_view;
float4x4 g_proj;
texture g_texture;
float4 g_light_dir1;  // toward the first light
float4 g_light_dir2;  // toward the second light
float4 g_diffuse_clr;
float4 g_ambient_clr;
float4 g_specular_clr;
float g_power;
float4 g_camera_pos;

sampler ColorSampler = sampler_state
{
    Texture = <g_texture>;
    MinFilter = LINEAR;
    MagFilter = LINEAR;
    MipFilter = LINEAR;
    AddressU = WRAP;
    AddressV = WRAP;
};

struct PIXEL
{
    float2 uv : TEXCOORD0;
    float3 normal : TEXCOORD1;
    float3 toEye : TEXCOORD2;
};

// A zero vector (no light set, two opposite keys blended, the eye on the surface) stays
// zero instead of turning every pixel into NaN.
float3 SafeNormalize(float3 v)
{
    float len2 = dot(v, v);
    return len2 > 1e-12 ? v * rsqrt(len2) : float3(0.0, 0.0, 0.0);
}

PIXEL BasicVS(float4 pos : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0,
              out float4 clip : POSITION)
{
    PIXEL o;
    float4 world = mul(pos, g_world);
    clip = mul(mul(world, g_view), g_proj);
    o.uv = uv;
    o.normal = mul(normal, (float3x3)g_world);
    o.toEye = g_camera_pos.xyz - world.xyz;
    return o;
}

float4 BasicPS(PIXEL i) : COLOR0
{
    float3 n = SafeNormalize(i.normal);
    float3 e = SafeNormalize(i.toEye);
    float3 l1 = SafeNormalize(g_light_dir1.xyz);
    float3 l2 = SafeNormalize(g_light_dir2.xyz);
    float diffuse = saturate(dot(n, l1)) + saturate(dot(n, l2)) * 0.6;
    float specular = pow(saturate(dot(n, SafeNormalize(l1 + e))), max(g_power, 1.0));
    float4 base = tex2D(ColorSampler, i.uv) * g_diffuse_clr;
    float3 color = base.rgb * (diffuse + g_ambient_clr.rgb) + g_specular_clr.rgb * specular;
    return float4(color, base.a);
}

technique BasicTech
{
    pass P0
    {
        VertexShader = compile vs_3_0 BasicVS();
        PixelShader = compile ps_3_0 BasicPS();
    }
}
