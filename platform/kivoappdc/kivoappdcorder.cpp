#include "platform/kivoappdc/kivoappdcexport.h"

extern "C" {

KivoSeq kivo_appdc_order_get_product_list()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::OrderProductList,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_order_create(const char *json)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(json)}, KivoAppDCReply::OrderCreate,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_order_query(const char *orderId)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(orderId)}, KivoAppDCReply::OrderQuery,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_order_query_cancel(int reserved)
{
    return KivoAppDCEngine::instance().request(__func__, {reserved}, KivoAppDCReply::None,
                                               [] { return kivoAppDCNotAvailable(); });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_order_reg_get_product_list_callback, KivoAppDCTextCallback, KivoAppDCReply::OrderProductList)

KIVO_APPDC_DEFINE_REG(kivo_appdc_order_reg_create_callback, KivoAppDCTextCallback, KivoAppDCReply::OrderCreate)

KIVO_APPDC_DEFINE_REG(kivo_appdc_order_reg_query_callback, KivoAppDCTextCallback, KivoAppDCReply::OrderQuery)

} // extern "C"
