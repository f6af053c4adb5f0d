#include "platform/kivoappdc/kivoappdcexport.h"

extern "C" {

KivoSeq kivo_appdc_organization_join(const char *name)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(name)}, KivoAppDCReply::OrganizationJoin,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_organization_leave()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::OrganizationLeave,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_organization_cancel_join()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::OrganizationCancelJoin,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_organization_get_hierarchy()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::OrganizationHierarchy,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_organization_search_member(const char *keyword, int a, int b, int c, int d)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(keyword), a, b, c, d}, KivoAppDCReply::OrganizationSearchMember,
                                               [] { return kivoAppDCNotAvailable(); });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_organization_reg_get_hierarchy_callback, KivoAppDCTextCallback, KivoAppDCReply::OrganizationHierarchy)

KIVO_APPDC_DEFINE_REG(kivo_appdc_organization_reg_leave_callback, KivoAppDCStatusCallback, KivoAppDCReply::OrganizationLeave)

KIVO_APPDC_DEFINE_REG(kivo_appdc_organization_reg_join_callback, KivoAppDCStatusCallback, KivoAppDCReply::OrganizationJoin)

KIVO_APPDC_DEFINE_REG(kivo_appdc_organization_reg_cancel_join_callback, KivoAppDCStatusCallback, KivoAppDCReply::OrganizationCancelJoin)

KIVO_APPDC_DEFINE_REG(kivo_appdc_organization_reg_search_member_callback, KivoAppDCSearchMemberCallback, KivoAppDCReply::OrganizationSearchMember)

} // extern "C"
