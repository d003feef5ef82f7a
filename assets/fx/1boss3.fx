// Boss enemies: the normal-mapped model shader with an energy glow that runs along the hull
// and pulses with g_Time, the frames since the enemy spawned. Technique BaseTech, pass 0.
float4x4 g_world;
float4x4 g_world_inv;
float4x4 g_bones[30];
float4x4 g_bones_inv[30];
int g_bone_count;
float4x4 g_view;
float4x4 g_proj;
texture g_texture;
texture g_texture_env;  // tangent-space normals
float4 g_light_dir1;
float4 g_light_dir2;
float4 g_diffuse_clr;
float4 g_ambient_clr;
float4 g_specular_clr;
float g_power;
float4 g_camera_pos;
float g_Time;  // frames

static const float3 GlowColor = float3(1.0, 0.35, 0.15);

sampler ColorSampler = sampler_state
{
    Texture = <g_texture>;
    MinFilter = LINEAR;
    MagFilter = LINEAR;
    MipFilter = LINEAR;
    AddressU = WRAP;
    AddressV = WRAP;
};

sampler NormalSampler = sampler_state
{
    Texture = <g_texture_env>;
    MinFilter = LINEAR;
    MagFilter = LINEAR;
    MipFilter = LINEAR;
    AddressU = WRAP;
    AddressV = WRAP;
};

// The place along the hull rides in the texture coordinates' register: a lone float output
// is packed into another register's spare component by some compilers, and not every
// runtime reads such a packing back.
struct PIXEL
{
    float3 uvHull : TEXCOORD0;  // xy the texture coordinates, z the place along the hull
    float3 tangent : TEXCOORD1;
    float3 binormal : TEXCOORD2;
    float3 normal : TEXCOORD3;
    float3 toEye : TEXCOORD4;
};

// A zero vector (no light set, two opposite keys blended, the eye on the surface) stays
// zero instead of turning every pixel into NaN.
float3 SafeNormalize(float3 v)
{
    float len2 = dot(v, v);
    return len2 > 1e-12 ? v * rsqrt(len2) : float3(0.0, 0.0, 0.0);
}

// The surface's tangent frame at a pixel: the mesh's own tangents when it has them, else
// one worked out from how the position and the texture coordinates change across the
// pixel, so that a mesh loaded without tangents is still normal-mapped.
float3x3 TangentFrame(PIXEL i)
{
    float3 n = SafeNormalize(i.normal);
    float3 dp1 = -ddx(i.toEye);
    float3 dp2 = -ddy(i.toEye);
    float2 duv1 = ddx(i.uvHull.xy);
    float2 duv2 = ddy(i.uvHull.xy);
    float3 dp2perp = cross(dp2, n);
    float3 dp1perp = cross(n, dp1);
    float3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    float3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    bool given = dot(i.tangent, i.tangent) > 1e-12 && dot(i.binormal, i.binormal) > 1e-12;
    t = given ? i.tangent : t;
    b = given ? i.binormal : b;
    return float3x3(SafeNormalize(t), SafeNormalize(b), n);
}

PIXEL BaseVS(float4 pos : POSITION, float3 tangent : TANGENT, float3 binormal : BINORMAL,
             float3 normal : NORMAL, float2 uv : TEXCOORD0, out float4 clip : POSITION)
{
    PIXEL o;
    float4 world = mul(pos, g_world);
    clip = mul(mul(world, g_view), g_proj);
    // Along z, across the face the stage camera sees: the hull's thickness is y.
    o.uvHull = float3(uv, pos.z);
    o.tangent = mul(tangent, (float3x3)g_world);
    o.binormal = mul(binormal, (float3x3)g_world);
    o.normal = mul(normal, (float3x3)g_world);
    o.toEye = g_camera_pos.xyz - world.xyz;
    return o;
}

float4 BasePS(PIXEL i) : COLOR0
{
    float3 bump = tex2D(NormalSampler, i.uvHull.xy).xyz * 2.0 - 1.0;
    float3 n = SafeNormalize(mul(bump, TangentFrame(i)));
    float3 e = SafeNormalize(i.toEye);
    float3 l1 = SafeNormalize(g_light_dir1.xyz);
    float3 l2 = SafeNormalize(g_light_dir2.xyz);
    float diffuse = saturate(dot(n, l1)) + saturate(dot(n, l2)) * 0.6;
    float specular = pow(saturate(dot(n, SafeNormalize(l1 + e))), max(g_power, 1.0));
    float4 base = tex2D(ColorSampler, i.uvHull.xy) * g_diffuse_clr;
    float3 color = base.rgb * (diffuse + g_ambient_clr.rgb) + g_specular_clr.rgb * specular;

    // A band running along the hull about once a second, over a slow pulse and a rim light.
    float band = pow(saturate(sin(i.uvHull.z * 0.2 - g_Time * 0.105)), 8.0);
    float pulse = 0.5 + 0.5 * sin(g_Time * 0.05);
    float rim = pow(1.0 - saturate(dot(n, e)), 3.0);
    color += GlowColor * (band * 0.8 + rim * (0.3 + 0.4 * pulse));
    return float4(color, base.a);
}

technique BaseTech
{
    pass P0
    {
        VertexShader = compile vs_3_0 BaseVS();
        PixelShader = compile ps_3_0 BasePS();
    }
}
