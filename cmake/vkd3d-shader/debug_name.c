/* The environment variable that switches the compiler's debug output on; Wine defines
 * it in the DLL that links the library. */
const char *const vkd3d_dbg_env_name = "VKD3D_SHADER_DEBUG";
