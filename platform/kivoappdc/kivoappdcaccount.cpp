#include "platform/kivoappdc/kivoappdcexport.h"
#include "platform/kivoappdc/kivoappdcrecordmaps.h"

extern "C" {

KivoSeq kivo_appdc_user_login_by_mail(const char *mail, const char *password)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(mail), kivoAppDCText(password)}, KivoAppDCReply::UserLogin,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_login_by_mobile(const char *countryCode, const char *mobile, const char *password)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(countryCode), kivoAppDCText(mobile), kivoAppDCText(password)}, KivoAppDCReply::UserLogin,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_login_by_code(uint32_t verifySeq, const char *code)
{
    return KivoAppDCEngine::instance().request(__func__, {verifySeq, kivoAppDCText(code)}, KivoAppDCReply::UserLogin,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_login_by_second_factor(uint32_t loginSeq, const char *code)
{
    return KivoAppDCEngine::instance().request(__func__, {loginSeq, kivoAppDCText(code)}, KivoAppDCReply::UserLogin,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_login_by_wechat(const char *appId, const char *authCode)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(appId), kivoAppDCText(authCode)}, KivoAppDCReply::UserLogin,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_auto_login()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::UserLogin,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_request_mobile_code(const char *countryCode, const char *phone, int requestType)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(countryCode), kivoAppDCText(phone), requestType}, KivoAppDCReply::UserVerificationCode,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_request_mail_code(const char *mail, int requestType)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(mail), requestType}, KivoAppDCReply::UserVerificationCode,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_request_second_factor_code(uint32_t loginSeq)
{
    return KivoAppDCEngine::instance().request(__func__, {loginSeq}, KivoAppDCReply::UserVerificationCode,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_check_verification_code(uint32_t verifySeq, const char *code)
{
    return KivoAppDCEngine::instance().request(__func__, {verifySeq, kivoAppDCText(code)}, KivoAppDCReply::UserCheckVerificationCode,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_sign_up(uint32_t verifySeq, const char *reserved, const char *name, const char *password, const char *mail)
{
    return KivoAppDCEngine::instance().request(__func__, {verifySeq, kivoAppDCText(reserved), kivoAppDCText(name), kivoAppDCText(password), kivoAppDCText(mail)}, KivoAppDCReply::UserSignUp,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_sign_up_by_wechat(uint32_t loginSeq, uint32_t verifySeq, const char *password, const char *name)
{
    return KivoAppDCEngine::instance().request(__func__, {loginSeq, verifySeq, kivoAppDCText(password), kivoAppDCText(name)}, KivoAppDCReply::UserSignUp,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_reset_password(uint32_t verifySeq, const char *code, const char *newPassword)
{
    return KivoAppDCEngine::instance().request(__func__, {verifySeq, kivoAppDCText(code), kivoAppDCText(newPassword)}, KivoAppDCReply::UserResetPassword,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_modify_password(uint32_t verifySeq, const char *newPassword)
{
    return KivoAppDCEngine::instance().request(__func__, {verifySeq, kivoAppDCText(newPassword)}, KivoAppDCReply::UserResetPassword,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_verify_password(const char *password)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(password)}, KivoAppDCReply::UserVerifyPassword,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_query_password_set()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::UserPasswordSet,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_logout(const char *account)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(account)}, KivoAppDCReply::None,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_get_self_info()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::UserSelfInfo,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_update_name(const char *name)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(name)}, KivoAppDCReply::UserUpdateName,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_bind_mobile(uint32_t verifySeq, const char *mobile)
{
    return KivoAppDCEngine::instance().request(__func__, {verifySeq, kivoAppDCText(mobile)}, KivoAppDCReply::UserBind,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_bind_mail(uint32_t mailCodeSeq, const char *mail)
{
    return KivoAppDCEngine::instance().request(__func__, {mailCodeSeq, kivoAppDCText(mail)}, KivoAppDCReply::UserBind,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_get_device()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::UserDevice,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_kickout_device(const char *deviceId)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(deviceId)}, KivoAppDCReply::UserKickoutDevice,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_get_service_data()
{
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::UserServiceData,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_query_conference_time_flow(const char *json)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(json)}, KivoAppDCReply::UserTimeFlow,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_user_commit_feedback(const KivoFeedbackRecord *record)
{
    const QVariant args = record ? QVariant(kivoFeedbackRecordToMap(*record)) : QVariant();
    return KivoAppDCEngine::instance().request(__func__, {args}, KivoAppDCReply::UserFeedback,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_country_search(const char *text)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(text)}, KivoAppDCReply::CountrySearch,
                                               [] { return kivoAppDCNotAvailable(); });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_verification_code_callback, KivoAppDCTextCallback, KivoAppDCReply::UserVerificationCode)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_check_verification_code_callback, KivoAppDCCheckCodeCallback, KivoAppDCReply::UserCheckVerificationCode)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_sign_up_callback, KivoAppDCSignUpCallback, KivoAppDCReply::UserSignUp)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_reset_password_callback, KivoAppDCSignUpCallback, KivoAppDCReply::UserResetPassword)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_verify_password_callback, KivoAppDCStatusCallback, KivoAppDCReply::UserVerifyPassword)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_query_password_set_callback, KivoAppDCStatusCallback, KivoAppDCReply::UserPasswordSet)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_login_callback, KivoAppDCLoginCallback, KivoAppDCReply::UserLogin)

KIVO_APPDC_DEFINE_REG(kivo_appdc_country_reg_search_callback, KivoAppDCTextCallback, KivoAppDCReply::CountrySearch)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_account_update_notify, KivoAppDCAccountUpdateNotify, KivoAppDCReply::AccountUpdate)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_company_info_callback, KivoAppDCCompanyInfoCallback, KivoAppDCReply::CompanyInfo)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_organization_status_change_notify, KivoAppDCOrganizationStatusNotify, KivoAppDCReply::OrganizationStatusChange)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_self_info_callback, KivoAppDCMemberCallback, KivoAppDCReply::UserSelfInfo)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_update_name_callback, KivoAppDCMemberCallback, KivoAppDCReply::UserUpdateName)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_bind_callback, KivoAppDCMemberCallback, KivoAppDCReply::UserBind)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_member_change_notify, KivoAppDCMemberChangeNotify, KivoAppDCReply::MemberChange)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_get_device_callback, KivoAppDCTextCallback, KivoAppDCReply::UserDevice)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_kickout_device_callback, KivoAppDCStatusCallback, KivoAppDCReply::UserKickoutDevice)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_commit_feedback_callback, KivoAppDCStatusCallback, KivoAppDCReply::UserFeedback)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_message_change_callback, KivoAppDCMessageNotify, KivoAppDCReply::UserMessage)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_get_service_data_callback, KivoAppDCTextCallback, KivoAppDCReply::UserServiceData)

KIVO_APPDC_DEFINE_REG(kivo_appdc_user_reg_query_conference_time_flow_callback, KivoAppDCTextCallback, KivoAppDCReply::UserTimeFlow)

int kivo_appdc_user_get_code_countdown(uint32_t seq)
{
    (void)seq;
    return 60;
}

bool kivo_appdc_country_set_config(const char *nativePath)
{
    KivoAppDCEngine::instance().journalCall(__func__, {kivoAppDCText(nativePath)});
    return nativePath && *nativePath;
}

} // extern "C"
