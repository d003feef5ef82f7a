// A lit, textured model effect with the parameters the engine binds.
float4x4 g_world;
float4x4 g_world_inv;
float4x4 g_bones[30];
float4x4 g_bones_inv[30];
int g_bone_count;
float4x4 g_view;
float4x4 g_proj;
texture g_texture;
float4 g_light_dir1;
float4 g_light_dir2;
float4 g_diffuse_clr;
float4 g_ambient_clr;
float4 g_specular_clr;
float g_power;
float4 g_camera_pos;

sampler TextureSampler = sampler_state
{
    Texture = <g_texture>;
    MinFilter = LINEAR;
    MagFilter = LINEAR;
};

struct VS_OUTPUT
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
    float3 normal : TEXCOORD1;
    float3 eye : TEXCOORD2;
};

VS_OUTPUT BasicVS(float4 pos : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0)
{
    VS_OUTPUT o;
    float4 world = mul(pos, g_world);
    o.pos = mul(mul(world, g_view), g_proj);
    o.uv = uv;
    o.normal = normalize(mul(normal, (float3x3)g_world));
    o.eye = normalize(g_camera_pos.xyz - world.xyz);
    return o;
}

float4 BasicPS(VS_OUTPUT i) : COLOR0
{
    float3 n = normalize(i.normal);
    float d1 = saturate(dot(n, -g_light_dir1.xyz));
    float d2 = saturate(dot(n, -g_light_dir2.xyz));
    float3 h = normalize(i.eye - g_light_dir1.xyz);
    float s = pow(saturate(dot(n, h)), g_power);
    float4 c = tex2D(TextureSampler, i.uv) * g_diffuse_clr * (d1 + d2) + g_ambient_clr;
    return float4(c.rgb + g_specular_clr.rgb * s, g_diffuse_clr.a);
}

technique BasicTech
{
    pass P0
    {
        VertexShader = compile vs_2_0 BasicVS();
        PixelShader = compile ps_2_0 BasicPS();
    }
}
