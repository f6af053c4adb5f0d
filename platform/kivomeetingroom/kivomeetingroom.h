#pragma once
// The meeting-room base library: C functions with C linkage.
//
// kivo_base_init accepts a start and reports its end through the callback registered with
// kivo_base_reg_init_callback, once per start, ~20 ms later on a library thread (never inside
// the call). The room engine's initialize() starts the base the same way.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*kivo_base_init_callback)(int code, void *user_data);

const char *kivo_base_get_sdk_version(void);
const char *kivo_base_get_engine_version(void);
// (null, null) removes the callback.
void kivo_base_reg_init_callback(kivo_base_init_callback callback, void *user_data);
// The application id the base is initialised with; 0 while it is not initialised.
uint32_t kivo_base_get_appid(void);
int kivo_base_set_business_type(int type);
// 0 = start accepted (the result follows through the init callback).
int kivo_base_init(uint32_t app_id, const unsigned char *sign, int sign_len);
void kivo_base_uninit(void);
int kivo_video_external_render_enable(int enable, int flag);
// Opaque client texts forwarded to the data-collection library.
const char *kivo_base_get_ct1(void);
const char *kivo_base_get_ct2(void);

#ifdef __cplusplus
}
#endif
