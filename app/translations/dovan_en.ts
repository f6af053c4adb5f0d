<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>dovan</name>
    <message>
        <source>common_refresh</source>
        <translation>Common refresh</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>unfold</source>
        <translation>Unfold</translation>
    </message>
    <message>
        <source>copy_succeeded</source>
        <translation>Copy succeeded</translation>
    </message>
    <message>
        <source>copy_failed</source>
        <translation>Copy failed</translation>
    </message>
    <message>
        <source>and</source>
        <translation>And</translation>
    </message>
    <message>
        <source>attendee</source>
        <translation>Attendee</translation>
    </message>
    <message>
        <source>back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>choose_plz</source>
        <translation>Chooselz</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>confirm_modify</source>
        <translation>Confirm modify</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>exceed_words</source>
        <translation>Exceed words</translation>
    </message>
    <message>
        <source>fail</source>
        <translation>Fail</translation>
    </message>
    <message>
        <source>finish</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>hour</source>
        <translation>Hour</translation>
    </message>
    <message>
        <source>minute_p</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>I</source>
        <translation>I</translation>
    </message>
    <message>
        <source>invalid_param</source>
        <translation>Invalidaram</translation>
    </message>
    <message>
        <source>join</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>load_failed</source>
        <translation>Load failed</translation>
    </message>
    <message>
        <source>load_finished</source>
        <translation>Load finished</translation>
    </message>
    <message>
        <source>load_page_failed</source>
        <translation>Loadage failed</translation>
    </message>
    <message>
        <source>login</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>next_day</source>
        <translation>Next day</translation>
    </message>
    <message>
        <source>next_step</source>
        <translation>Next step</translation>
    </message>
    <message>
        <source>open_file</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>operation_failed_placeholder</source>
        <translation>Operation failedlaceholder</translation>
    </message>
    <message>
        <source>option</source>
        <translation>Option</translation>
    </message>
    <message>
        <source>privacy</source>
        <translation>Privacy</translation>
    </message>
    <message>
        <source>pull_down</source>
        <translation>Pull down</translation>
    </message>
    <message>
        <source>refresh_page</source>
        <translation>Refreshage</translation>
    </message>
    <message>
        <source>refresh_pull_down</source>
        <translation>Refreshull down</translation>
    </message>
    <message>
        <source>refresh_pull_up</source>
        <translation>Refreshull up</translation>
    </message>
    <message>
        <source>refresh_release</source>
        <translation>Refresh release</translation>
    </message>
    <message>
        <source>send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>share</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>skip</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>terms</source>
        <translation>Terms</translation>
    </message>
    <message>
        <source>text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>word</source>
        <translation>Word</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>unauthorized</source>
        <translation>Unauthorized</translation>
    </message>
    <message>
        <source>user_name</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>user_role</source>
        <translation>User role</translation>
    </message>
    <message>
        <source>admin</source>
        <translation>Admin</translation>
    </message>
    <message>
        <source>i_get_it</source>
        <translation>I get it</translation>
    </message>
    <message>
        <source>search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>submit</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>off</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>on</source>
        <translation>On</translation>
    </message>
    <message>
        <source>more</source>
        <translation>More</translation>
    </message>
    <message>
        <source>open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>year</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>month</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>request_again</source>
        <translation>Request again</translation>
    </message>
    <message>
        <source>day</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>website</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>invalid</source>
        <translation>Invalid</translation>
    </message>
    <message>
        <source>you</source>
        <translation>You</translation>
    </message>
    <message>
        <source>pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>cancel_mute</source>
        <translation>Cancel mute</translation>
    </message>
    <message>
        <source>mute</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>none</source>
        <translation>None</translation>
    </message>
    <message>
        <source>cut</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>fold</source>
        <translation>Fold</translation>
    </message>
    <message>
        <source>symbol_colon</source>
        <translation>Symbol colon</translation>
    </message>
    <message>
        <source>get_veri_code_p</source>
        <translation>Get veri code</translation>
    </message>
    <message>
        <source>agree_p</source>
        <translation>Agree</translation>
    </message>
    <message>
        <source>again_input_p</source>
        <translation>Again input</translation>
    </message>
    <message>
        <source>mic_p</source>
        <translation>Mic</translation>
    </message>
    <message>
        <source>month_and_day_p</source>
        <translation>Month and day</translation>
    </message>
    <message>
        <source>year_and_month_p</source>
        <translation>Year and month</translation>
    </message>
    <message>
        <source>click_to_retry_p</source>
        <translation>Click to retry</translation>
    </message>
    <message>
        <source>network_failure</source>
        <translation>Network failure</translation>
    </message>
    <message>
        <source>saving</source>
        <translation>Saving</translation>
    </message>
    <message>
        <source>click_to_retry</source>
        <translation>Click to retry</translation>
    </message>
    <message>
        <source>cancelling</source>
        <translation>Cancelling</translation>
    </message>
    <message>
        <source>conference_monday</source>
        <translation>Conference monday</translation>
    </message>
    <message>
        <source>conference_tuesday</source>
        <translation>Conference tuesday</translation>
    </message>
    <message>
        <source>conference_wednesday</source>
        <translation>Conference wednesday</translation>
    </message>
    <message>
        <source>conference_thursday</source>
        <translation>Conference thursday</translation>
    </message>
    <message>
        <source>conference_friday</source>
        <translation>Conference friday</translation>
    </message>
    <message>
        <source>conference_saturday</source>
        <translation>Conference saturday</translation>
    </message>
    <message>
        <source>conference_sunday</source>
        <translation>Conference sunday</translation>
    </message>
    <message>
        <source>weektitle_monday</source>
        <translation>Weektitle monday</translation>
    </message>
    <message>
        <source>weektitle_tuesday</source>
        <translation>Weektitle tuesday</translation>
    </message>
    <message>
        <source>weektitle_wednesday</source>
        <translation>Weektitle wednesday</translation>
    </message>
    <message>
        <source>weektitle_thursday</source>
        <translation>Weektitle thursday</translation>
    </message>
    <message>
        <source>weektitle_friday</source>
        <translation>Weektitle friday</translation>
    </message>
    <message>
        <source>weektitle_saturday</source>
        <translation>Weektitle saturday</translation>
    </message>
    <message>
        <source>weektitle_sunday</source>
        <translation>Weektitle sunday</translation>
    </message>
    <message>
        <source>about_newversion_hint</source>
        <translation>About newversion hint</translation>
    </message>
    <message>
        <source>upgrade_tips_app_is_running_p</source>
        <translation>Upgrade tips app is running</translation>
    </message>
    <message>
        <source>upgrade_error_request_ugprade_p</source>
        <translation>Upgrade error request ugprade</translation>
    </message>
    <message>
        <source>upgrade_error_disk_size_p</source>
        <translation>Upgrade error disk size</translation>
    </message>
    <message>
        <source>upgrade_error_download_pkg_error_p</source>
        <translation>Upgrade error downloadkg error</translation>
    </message>
    <message>
        <source>upgrade_error_download_pkg_timeout_p</source>
        <translation>Upgrade error downloadkg timeout</translation>
    </message>
    <message>
        <source>upgrade_error_check_upgrade_p</source>
        <translation>Upgrade error check upgrade</translation>
    </message>
    <message>
        <source>upgrade_error_parse_response_json_p</source>
        <translation>Upgrade errorarse response json</translation>
    </message>
    <message>
        <source>upgrade_version_is_newest_p</source>
        <translation>Upgrade version is newest</translation>
    </message>
    <message>
        <source>upgrade_error_rollback_failed_p</source>
        <translation>Upgrade error rollback failed</translation>
    </message>
    <message>
        <source>upgrade_error_backup_app_p</source>
        <translation>Upgrade error backup app</translation>
    </message>
    <message>
        <source>upgrade_error_make_temp_dir_p</source>
        <translation>Upgrade error make temp dir</translation>
    </message>
    <message>
        <source>upgrade_error_hash_compare_p</source>
        <translation>Upgrade error hash compare</translation>
    </message>
    <message>
        <source>upgrade_error_pkg_not_exist_p</source>
        <translation>Upgrade errorkg not exist</translation>
    </message>
    <message>
        <source>upgrade_error_de_compress_p</source>
        <translation>Upgrade error de compress</translation>
    </message>
    <message>
        <source>upgrade_error_dettach_process_p</source>
        <translation>Upgrade error dettachrocess</translation>
    </message>
    <message>
        <source>upgrade_error_chmod_upgrade_app_p</source>
        <translation>Upgrade error chmod upgrade app</translation>
    </message>
    <message>
        <source>upgrade_error_run_app_process_p</source>
        <translation>Upgrade error run approcess</translation>
    </message>
    <message>
        <source>upgrade_error_upgrade_p</source>
        <translation>Upgrade error upgrade</translation>
    </message>
    <message>
        <source>upgrade_tip_install_process_run_forbid_cancel_p</source>
        <translation>Upgrade tip installrocess run forbid cancel</translation>
    </message>
    <message>
        <source>upgrade_tips_upgrade_app_is_not_run_as_admin_p</source>
        <translation>Upgrade tips upgrade app is not run as admin</translation>
    </message>
    <message>
        <source>upgrade_error_chmod_app_p</source>
        <translation>Upgrade error chmod app</translation>
    </message>
    <message>
        <source>upgrade_init_error_p</source>
        <translation>Upgrade init error</translation>
    </message>
    <message>
        <source>upgrade_checking_step_p</source>
        <translation>Upgrade checking step</translation>
    </message>
    <message>
        <source>upgrade_downloading_step_p</source>
        <translation>Upgrade downloading step</translation>
    </message>
    <message>
        <source>upgrade_installing_step_p</source>
        <translation>Upgrade installing step</translation>
    </message>
    <message>
        <source>upgrade_install_finished_p</source>
        <translation>Upgrade install finished</translation>
    </message>
    <message>
        <source>file_size_kb</source>
        <translation>File size kb</translation>
    </message>
    <message>
        <source>file_size_mb</source>
        <translation>File size mb</translation>
    </message>
    <message>
        <source>file_size_gb</source>
        <translation>File size gb</translation>
    </message>
    <message>
        <source>file_size_tb</source>
        <translation>File size tb</translation>
    </message>
    <message>
        <source>file_size_pb</source>
        <translation>File sizeb</translation>
    </message>
    <message>
        <source>file_size_eb</source>
        <translation>File size eb</translation>
    </message>
    <message>
        <source>file_size_zb</source>
        <translation>File size zb</translation>
    </message>
    <message>
        <source>file_size_yb</source>
        <translation>File size yb</translation>
    </message>
    <message>
        <source>upgrade_in_room_tip</source>
        <translation>Upgrade in room tip</translation>
    </message>
    <message>
        <source>upgrade_title_ensure_cancel</source>
        <translation>Upgrade title ensure cancel</translation>
    </message>
    <message>
        <source>upgrade_title_ensure_cancel_download</source>
        <translation>Upgrade title ensure cancel download</translation>
    </message>
    <message>
        <source>upgrade_title_ensure_cancel_install</source>
        <translation>Upgrade title ensure cancel install</translation>
    </message>
    <message>
        <source>upgrade_tip_ensure_cancel_download</source>
        <translation>Upgrade tip ensure cancel download</translation>
    </message>
    <message>
        <source>upgrade_tip_ensure_cancel_install</source>
        <translation>Upgrade tip ensure cancel install</translation>
    </message>
    <message>
        <source>upgrade_tip_ensure_cancel</source>
        <translation>Upgrade tip ensure cancel</translation>
    </message>
    <message>
        <source>about_version</source>
        <translation>About version</translation>
    </message>
    <message>
        <source>new_version_downloading</source>
        <translation>New version downloading</translation>
    </message>
    <message>
        <source>new_version_downloading_progress_placeholder</source>
        <translation>New version downloadingrogresslaceholder</translation>
    </message>
    <message>
        <source>new_version_placeholder</source>
        <translation>New versionlaceholder</translation>
    </message>
    <message>
        <source>new_version_placeholder_p</source>
        <translation>New versionlaceholder</translation>
    </message>
    <message>
        <source>new_version_force_placeholder_p</source>
        <translation>New version forcelaceholder</translation>
    </message>
    <message>
        <source>new_version_update</source>
        <translation>New version update</translation>
    </message>
    <message>
        <source>new_version_update_failed</source>
        <translation>New version update failed</translation>
    </message>
    <message>
        <source>this_version_disable</source>
        <translation>This version disable</translation>
    </message>
    <message>
        <source>toolbar_version</source>
        <translation>Toolbar version</translation>
    </message>
    <message>
        <source>update_failed</source>
        <translation>Update failed</translation>
    </message>
    <message>
        <source>update_failed_description</source>
        <translation>Update failed description</translation>
    </message>
    <message>
        <source>version_placeholder</source>
        <translation>Versionlaceholder</translation>
    </message>
    <message>
        <source>update_newest</source>
        <translation>Update newest</translation>
    </message>
    <message>
        <source>update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>update_before_use</source>
        <translation>Update before use</translation>
    </message>
    <message>
        <source>cancel_update</source>
        <translation>Cancel update</translation>
    </message>
    <message>
        <source>update_right_now</source>
        <translation>Update right now</translation>
    </message>
    <message>
        <source>check_update</source>
        <translation>Check update</translation>
    </message>
    <message>
        <source>cur_ver_too_low</source>
        <translation>Cur ver too low</translation>
    </message>
    <message>
        <source>cur_ver_too_low_plz</source>
        <translation>Cur ver too lowlz</translation>
    </message>
    <message>
        <source>download_update</source>
        <translation>Download update</translation>
    </message>
    <message>
        <source>upgrade_check_failed</source>
        <translation>Upgrade check failed</translation>
    </message>
    <message>
        <source>upgrade_content</source>
        <translation>Upgrade content</translation>
    </message>
    <message>
        <source>close_other_app_first</source>
        <translation>Close other app first</translation>
    </message>
    <message>
        <source>title_app_upgrade_request_privileges</source>
        <translation>Title app upgrade requestrivileges</translation>
    </message>
    <message>
        <source>version_disable_alert_title</source>
        <translation>Version disable alert title</translation>
    </message>
    <message>
        <source>version_disable_alert_msg</source>
        <translation>Version disable alert msg</translation>
    </message>
    <message>
        <source>agreement_read_and_agree</source>
        <translation>Agreement read and agree</translation>
    </message>
    <message>
        <source>agreement_error_tip</source>
        <translation>Agreement error tip</translation>
    </message>
    <message>
        <source>privacy_dialog_title</source>
        <translation>Privacy dialog title</translation>
    </message>
    <message>
        <source>privacy_dialog_content</source>
        <translation>Privacy dialog content</translation>
    </message>
    <message>
        <source>privacy_dialog_left_btn</source>
        <translation>Privacy dialog left btn</translation>
    </message>
    <message>
        <source>privacy_dialog_right_btn</source>
        <translation>Privacy dialog right btn</translation>
    </message>
    <message>
        <source>privacy_dialog_content_privacy</source>
        <translation>Privacy dialog contentrivacy</translation>
    </message>
    <message>
        <source>privacy_dialog_content_terms</source>
        <translation>Privacy dialog content terms</translation>
    </message>
    <message>
        <source>account_veirfy</source>
        <translation>Account veirfy</translation>
    </message>
    <message>
        <source>account_without_pwd</source>
        <translation>Account withoutwd</translation>
    </message>
    <message>
        <source>complete_info</source>
        <translation>Complete info</translation>
    </message>
    <message>
        <source>complete_info_description</source>
        <translation>Complete info description</translation>
    </message>
    <message>
        <source>enterprise_account_not_existed</source>
        <translation>Enterprise account not existed</translation>
    </message>
    <message>
        <source>enterprise_account_not_existed_description</source>
        <translation>Enterprise account not existed description</translation>
    </message>
    <message>
        <source>find_pwd_mail</source>
        <translation>Findwd mail</translation>
    </message>
    <message>
        <source>find_pwd_phone</source>
        <translation>Findwdhone</translation>
    </message>
    <message>
        <source>find_pwd_via_mail</source>
        <translation>Findwd via mail</translation>
    </message>
    <message>
        <source>find_pwd_via_mail_user_center</source>
        <translation>Findwd via mail user center</translation>
    </message>
    <message>
        <source>find_pwd_via_phone</source>
        <translation>Findwd viahone</translation>
    </message>
    <message>
        <source>find_pwd_via_phone_user_center</source>
        <translation>Findwd viahone user center</translation>
    </message>
    <message>
        <source>finish_register</source>
        <translation>Finish register</translation>
    </message>
    <message>
        <source>forget_pwd</source>
        <translation>Forgetwd</translation>
    </message>
    <message>
        <source>input_mail</source>
        <translation>Input mail</translation>
    </message>
    <message>
        <source>input_mail_or_mobile</source>
        <translation>Input mail or mobile</translation>
    </message>
    <message>
        <source>input_mail_verification_code</source>
        <translation>Input mail verification code</translation>
    </message>
    <message>
        <source>input_verification_code</source>
        <translation>Input verification code</translation>
    </message>
    <message>
        <source>input_name</source>
        <translation>Input name</translation>
    </message>
    <message>
        <source>input_name_plz</source>
        <translation>Input namelz</translation>
    </message>
    <message>
        <source>input_new_pwd</source>
        <translation>Input newwd</translation>
    </message>
    <message>
        <source>input_new_pwd_again</source>
        <translation>Input newwd again</translation>
    </message>
    <message>
        <source>input_phone</source>
        <translation>Inputhone</translation>
    </message>
    <message>
        <source>input_phone_or_mail</source>
        <translation>Inputhone or mail</translation>
    </message>
    <message>
        <source>input_phone_verification_code</source>
        <translation>Inputhone verification code</translation>
    </message>
    <message>
        <source>input_pwd</source>
        <translation>Inputwd</translation>
    </message>
    <message>
        <source>input_pwd_8_16</source>
        <translation>Inputwd 8 16</translation>
    </message>
    <message>
        <source>input_pwd_8_16_again</source>
        <translation>Inputwd 8 16 again</translation>
    </message>
    <message>
        <source>input_verification_code_placeholder</source>
        <translation>Input verification codelaceholder</translation>
    </message>
    <message>
        <source>login_failed_errorcode</source>
        <translation>Login failed errorcode</translation>
    </message>
    <message>
        <source>login_failed_not_tips</source>
        <translation>Login failed not tips</translation>
    </message>
    <message>
        <source>login_not_install_wechat</source>
        <translation>Login not install wechat</translation>
    </message>
    <message>
        <source>login_other_ways</source>
        <translation>Login other ways</translation>
    </message>
    <message>
        <source>login_via_account_pwd</source>
        <translation>Login via accountwd</translation>
    </message>
    <message>
        <source>login_via_phone_verification_code</source>
        <translation>Login viahone verification code</translation>
    </message>
    <message>
        <source>login_via_verification_code</source>
        <translation>Login via verification code</translation>
    </message>
    <message>
        <source>modify_login_pwd_first</source>
        <translation>Modify loginwd first</translation>
    </message>
    <message>
        <source>account_no_set_pwd_and_verify_mobile</source>
        <translation>Account no setwd and verify mobile</translation>
    </message>
    <message>
        <source>modify_login_pwd_first_detailed</source>
        <translation>Modify loginwd first detailed</translation>
    </message>
    <message>
        <source>name_format_error</source>
        <translation>Name format error</translation>
    </message>
    <message>
        <source>new_pwd_correct_format</source>
        <translation>Newwd correct format</translation>
    </message>
    <message>
        <source>phone_mail_not_consistency</source>
        <translation>Phone mail not consistency</translation>
    </message>
    <message>
        <source>phone_unbind</source>
        <translation>Phone unbind</translation>
    </message>
    <message>
        <source>pwd_consistency_description</source>
        <translation>Pwd consistency description</translation>
    </message>
    <message>
        <source>pwd_correct_format</source>
        <translation>Pwd correct format</translation>
    </message>
    <message>
        <source>pwd_error</source>
        <translation>Pwd error</translation>
    </message>
    <message>
        <source>quick_join</source>
        <translation>Quick join</translation>
    </message>
    <message>
        <source>quick_join_p</source>
        <translation>Quick join</translation>
    </message>
    <message>
        <source>quick_join_input_conference_id_tip</source>
        <translation>Quick join input conference id tip</translation>
    </message>
    <message>
        <source>read_agreed</source>
        <translation>Read agreed</translation>
    </message>
    <message>
        <source>register</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>register_agreement</source>
        <translation>Register agreement</translation>
    </message>
    <message>
        <source>register_agreement_privacy_terms</source>
        <translation>Register agreementrivacy terms</translation>
    </message>
    <message>
        <source>register_mail</source>
        <translation>Register mail</translation>
    </message>
    <message>
        <source>register_phone</source>
        <translation>Registerhone</translation>
    </message>
    <message>
        <source>register_via_mail</source>
        <translation>Register via mail</translation>
    </message>
    <message>
        <source>register_via_phone</source>
        <translation>Register viahone</translation>
    </message>
    <message>
        <source>reigister_right_now</source>
        <translation>Reigister right now</translation>
    </message>
    <message>
        <source>this_account_not_existed</source>
        <translation>This account not existed</translation>
    </message>
    <message>
        <source>verification_code_description</source>
        <translation>Verification code description</translation>
    </message>
    <message>
        <source>verify_code_had_send</source>
        <translation>Verify code had send</translation>
    </message>
    <message>
        <source>veri_code_elapse_seconds</source>
        <translation>Veri code elapse seconds</translation>
    </message>
    <message>
        <source>verification_code_get</source>
        <translation>Verification code get</translation>
    </message>
    <message>
        <source>verifing_veri_code</source>
        <translation>Verifing veri code</translation>
    </message>
    <message>
        <source>verification_code_resend</source>
        <translation>Verification code resend</translation>
    </message>
    <message>
        <source>verification_code_resend_60</source>
        <translation>Verification code resend 60</translation>
    </message>
    <message>
        <source>verification_code_resend_placeholder</source>
        <translation>Verification code resendlaceholder</translation>
    </message>
    <message>
        <source>login_failed_wechat_not_install</source>
        <translation>Login failed wechat not install</translation>
    </message>
    <message>
        <source>login_by_phone</source>
        <translation>Login byhone</translation>
    </message>
    <message>
        <source>login_by_email</source>
        <translation>Login by email</translation>
    </message>
    <message>
        <source>verify_code</source>
        <translation>Verify code</translation>
    </message>
    <message>
        <source>login_by_account</source>
        <translation>Login by account</translation>
    </message>
    <message>
        <source>verify_account</source>
        <translation>Verify account</translation>
    </message>
    <message>
        <source>reset_password</source>
        <translation>Resetassword</translation>
    </message>
    <message>
        <source>select_region</source>
        <translation>Select region</translation>
    </message>
    <message>
        <source>auto_login</source>
        <translation>Auto login</translation>
    </message>
    <message>
        <source>no_account</source>
        <translation>No account</translation>
    </message>
    <message>
        <source>mail_is_empty</source>
        <translation>Mail is empty</translation>
    </message>
    <message>
        <source>input_user_name</source>
        <translation>Input user name</translation>
    </message>
    <message>
        <source>wechat_login</source>
        <translation>Wechat login</translation>
    </message>
    <message>
        <source>please_scan_qrcode</source>
        <translation>Please scan qrcode</translation>
    </message>
    <message>
        <source>scan_success</source>
        <translation>Scan success</translation>
    </message>
    <message>
        <source>wechat_click_ok</source>
        <translation>Wechat click ok</translation>
    </message>
    <message>
        <source>cancel_login</source>
        <translation>Cancel login</translation>
    </message>
    <message>
        <source>wechat_login_cancel</source>
        <translation>Wechat login cancel</translation>
    </message>
    <message>
        <source>forget_passwd_p</source>
        <translation>Forgetasswd</translation>
    </message>
    <message>
        <source>phone_veri_login_p</source>
        <translation>Phone veri login</translation>
    </message>
    <message>
        <source>veri_phone_p</source>
        <translation>Verihone</translation>
    </message>
    <message>
        <source>veri_email_p</source>
        <translation>Veri email</translation>
    </message>
    <message>
        <source>phone_register_p</source>
        <translation>Phone register</translation>
    </message>
    <message>
        <source>register_with_mail_p</source>
        <translation>Register with mail</translation>
    </message>
    <message>
        <source>mail_register_p</source>
        <translation>Mail register</translation>
    </message>
    <message>
        <source>register_with_phone_p</source>
        <translation>Register withhone</translation>
    </message>
    <message>
        <source>back_password_email_p</source>
        <translation>Backassword email</translation>
    </message>
    <message>
        <source>back_password_phone_p</source>
        <translation>Backasswordhone</translation>
    </message>
    <message>
        <source>login_invalid_alert_title</source>
        <translation>Login invalid alert title</translation>
    </message>
    <message>
        <source>login_invalid_alert_msg</source>
        <translation>Login invalid alert msg</translation>
    </message>
    <message>
        <source>account_forbidden_alert_title</source>
        <translation>Account forbidden alert title</translation>
    </message>
    <message>
        <source>account_forbidden_alert_msg</source>
        <translation>Account forbidden alert msg</translation>
    </message>
    <message>
        <source>account_format_error</source>
        <translation>Account format error</translation>
    </message>
    <message>
        <source>pwd_length_error</source>
        <translation>Pwd length error</translation>
    </message>
    <message>
        <source>phone_unregistered</source>
        <translation>Phone unregistered</translation>
    </message>
    <message>
        <source>mail_unregistered</source>
        <translation>Mail unregistered</translation>
    </message>
    <message>
        <source>account_or_pwd_error</source>
        <translation>Account orwd error</translation>
    </message>
    <message>
        <source>user_inactivated</source>
        <translation>User inactivated</translation>
    </message>
    <message>
        <source>pwd_format_error</source>
        <translation>Pwd format error</translation>
    </message>
    <message>
        <source>pwd_inconsistent</source>
        <translation>Pwd inconsistent</translation>
    </message>
    <message>
        <source>account_disable</source>
        <translation>Account disable</translation>
    </message>
    <message>
        <source>account_frozen</source>
        <translation>Account frozen</translation>
    </message>
    <message>
        <source>phone_format_error</source>
        <translation>Phone format error</translation>
    </message>
    <message>
        <source>phone_empty</source>
        <translation>Phone empty</translation>
    </message>
    <message>
        <source>verification_code_error</source>
        <translation>Verification code error</translation>
    </message>
    <message>
        <source>operation_too_frequent</source>
        <translation>Operation too frequent</translation>
    </message>
    <message>
        <source>verificaion_code_timeout</source>
        <translation>Verificaion code timeout</translation>
    </message>
    <message>
        <source>verification_code_sent_failed</source>
        <translation>Verification code sent failed</translation>
    </message>
    <message>
        <source>verifcation_code_sending</source>
        <translation>Verifcation code sending</translation>
    </message>
    <message>
        <source>phone_binded_already</source>
        <translation>Phone binded already</translation>
    </message>
    <message>
        <source>login_failed</source>
        <translation>Login failed</translation>
    </message>
    <message>
        <source>logining</source>
        <translation>Logining</translation>
    </message>
    <message>
        <source>mail_format_error</source>
        <translation>Mail format error</translation>
    </message>
    <message>
        <source>phone_registered_already</source>
        <translation>Phone registered already</translation>
    </message>
    <message>
        <source>mail_registered_already</source>
        <translation>Mail registered already</translation>
    </message>
    <message>
        <source>register_succeeded</source>
        <translation>Register succeeded</translation>
    </message>
    <message>
        <source>register_failed</source>
        <translation>Register failed</translation>
    </message>
    <message>
        <source>registering</source>
        <translation>Registering</translation>
    </message>
    <message>
        <source>immediately_verify</source>
        <translation>Immediately verify</translation>
    </message>
    <message>
        <source>modify_succeeded</source>
        <translation>Modify succeeded</translation>
    </message>
    <message>
        <source>modify_failed</source>
        <translation>Modify failed</translation>
    </message>
    <message>
        <source>verify_the_phone</source>
        <translation>Verify thehone</translation>
    </message>
    <message>
        <source>validation_email</source>
        <translation>Validation email</translation>
    </message>
    <message>
        <source>old_pwd_verify_timeout</source>
        <translation>Oldwd verify timeout</translation>
    </message>
    <message>
        <source>trade_flow_tip_title</source>
        <translation>Trade flow tip title</translation>
    </message>
    <message>
        <source>trade_flow_tips_p</source>
        <translation>Trade flow tips</translation>
    </message>
    <message>
        <source>trade_flow_tips_mobile</source>
        <translation>Trade flow tips mobile</translation>
    </message>
    <message>
        <source>iap_purchase_recover_fail</source>
        <translation>Iapurchase recover fail</translation>
    </message>
    <message>
        <source>iap_purchase_personal_only</source>
        <translation>Iapurchaseersonal only</translation>
    </message>
    <message>
        <source>iap_purchase_fail</source>
        <translation>Iapurchase fail</translation>
    </message>
    <message>
        <source>iap_left_time</source>
        <translation>Iap left time</translation>
    </message>
    <message>
        <source>iap_charge</source>
        <translation>Iap charge</translation>
    </message>
    <message>
        <source>iap_transaction_details</source>
        <translation>Iap transaction details</translation>
    </message>
    <message>
        <source>iap_question_answer</source>
        <translation>Iap question answer</translation>
    </message>
    <message>
        <source>iap_purchase_not_authorize</source>
        <translation>Iapurchase not authorize</translation>
    </message>
    <message>
        <source>iap_account_left_time_unit</source>
        <translation>Iap account left time unit</translation>
    </message>
    <message>
        <source>iap_account_left_time</source>
        <translation>Iap account left time</translation>
    </message>
    <message>
        <source>iap_purchase_money_unit</source>
        <translation>Iapurchase money unit</translation>
    </message>
    <message>
        <source>iap_purchase_button_title</source>
        <translation>Iapurchase button title</translation>
    </message>
    <message>
        <source>iap_purchase_agreement</source>
        <translation>Iapurchase agreement</translation>
    </message>
    <message>
        <source>iap_purchase_agreement_privacy_terms</source>
        <translation>Iapurchase agreementrivacy terms</translation>
    </message>
    <message>
        <source>iap_purchase_instructions_title</source>
        <translation>Iapurchase instructions title</translation>
    </message>
    <message>
        <source>iap_purchase_success</source>
        <translation>Iapurchase success</translation>
    </message>
    <message>
        <source>iap_purchase_cancel</source>
        <translation>Iapurchase cancel</translation>
    </message>
    <message>
        <source>iap_con_duration_update</source>
        <translation>Iap con duration update</translation>
    </message>
    <message>
        <source>iap_con_duration_update_limit</source>
        <translation>Iap con duration update limit</translation>
    </message>
    <message>
        <source>iap_gift_duration</source>
        <translation>Iap gift duration</translation>
    </message>
    <message>
        <source>iap_price_rmb</source>
        <translation>Iaprice rmb</translation>
    </message>
    <message>
        <source>iap_purchase_not_support_nonbaseversion</source>
        <translation>Iapurchase not support nonbaseversion</translation>
    </message>
    <message>
        <source>iap_transaction_details_new_user_gift</source>
        <translation>Iap transaction details new user gift</translation>
    </message>
    <message>
        <source>iap_transaction_details_old_user_gift</source>
        <translation>Iap transaction details old user gift</translation>
    </message>
    <message>
        <source>iap_transaction_details_charge</source>
        <translation>Iap transaction details charge</translation>
    </message>
    <message>
        <source>iap_purchase_desc_click_here</source>
        <translation>Iapurchase desc click here</translation>
    </message>
    <message>
        <source>iap_create_order_fail</source>
        <translation>Iap create order fail</translation>
    </message>
    <message>
        <source>pay_error_net_broken</source>
        <translation>Pay error net broken</translation>
    </message>
    <message>
        <source>pay_qrcode_invaild_p</source>
        <translation>Pay qrcode invaild</translation>
    </message>
    <message>
        <source>pay_faild</source>
        <translation>Pay faild</translation>
    </message>
    <message>
        <source>pay_success</source>
        <translation>Pay success</translation>
    </message>
    <message>
        <source>pay_price_p</source>
        <translation>Payrice</translation>
    </message>
    <message>
        <source>pay_gift_duration_p</source>
        <translation>Pay gift duration</translation>
    </message>
    <message>
        <source>pay_qrcode_type</source>
        <translation>Pay qrcode type</translation>
    </message>
    <message>
        <source>pay_a_quarter_vaild</source>
        <translation>Pay a quarter vaild</translation>
    </message>
    <message>
        <source>tradeflow_register_gift</source>
        <translation>Tradeflow register gift</translation>
    </message>
    <message>
        <source>tradeflow_olduser_gift</source>
        <translation>Tradeflow olduser gift</translation>
    </message>
    <message>
        <source>pay_recharge_time</source>
        <translation>Pay recharge time</translation>
    </message>
    <message>
        <source>pay_amount_of_payment</source>
        <translation>Pay amount ofayment</translation>
    </message>
    <message>
        <source>pay_agree</source>
        <translation>Pay agree</translation>
    </message>
    <message>
        <source>pay_confirm</source>
        <translation>Pay confirm</translation>
    </message>
    <message>
        <source>pay_error_invaild_edition</source>
        <translation>Pay error invaild edition</translation>
    </message>
    <message>
        <source>pay_transcation_error_network</source>
        <translation>Pay transcation error network</translation>
    </message>
    <message>
        <source>pay_type</source>
        <translation>Pay type</translation>
    </message>
    <message>
        <source>pay_description_p</source>
        <translation>Pay description</translation>
    </message>
    <message>
        <source>bind_phone_fail</source>
        <translation>Bindhone fail</translation>
    </message>
    <message>
        <source>bind_phone_fail_binded</source>
        <translation>Bindhone fail binded</translation>
    </message>
    <message>
        <source>bind_phone_for_security</source>
        <translation>Bindhone for security</translation>
    </message>
    <message>
        <source>user_center_account_left_time</source>
        <translation>User center account left time</translation>
    </message>
    <message>
        <source>trade_record_fetch_fail_network_bad</source>
        <translation>Trade record fetch fail network bad</translation>
    </message>
    <message>
        <source>iap_product_fetch_fail_network_bad</source>
        <translation>Iaproduct fetch fail network bad</translation>
    </message>
    <message>
        <source>bind_agreement</source>
        <translation>Bind agreement</translation>
    </message>
    <message>
        <source>bind_agreement_privacy_terms</source>
        <translation>Bind agreementrivacy terms</translation>
    </message>
    <message>
        <source>bind_phone</source>
        <translation>Bindhone</translation>
    </message>
    <message>
        <source>company_await_approval</source>
        <translation>Company await approval</translation>
    </message>
    <message>
        <source>company_cancel_apply</source>
        <translation>Company cancel apply</translation>
    </message>
    <message>
        <source>company_cancel_apply_failed</source>
        <translation>Company cancel apply failed</translation>
    </message>
    <message>
        <source>company_enterprise</source>
        <translation>Company enterprise</translation>
    </message>
    <message>
        <source>company_enterprise_to_personal_p</source>
        <translation>Company enterprise toersonal</translation>
    </message>
    <message>
        <source>company_info</source>
        <translation>Company info</translation>
    </message>
    <message>
        <source>company_join</source>
        <translation>Company join</translation>
    </message>
    <message>
        <source>company_join_description</source>
        <translation>Company join description</translation>
    </message>
    <message>
        <source>company_join_input_name</source>
        <translation>Company join input name</translation>
    </message>
    <message>
        <source>company_join_others</source>
        <translation>Company join others</translation>
    </message>
    <message>
        <source>company_personal</source>
        <translation>Companyersonal</translation>
    </message>
    <message>
        <source>company_professional</source>
        <translation>Companyrofessional</translation>
    </message>
    <message>
        <source>enterprise_edition</source>
        <translation>Enterprise edition</translation>
    </message>
    <message>
        <source>company_more_version</source>
        <translation>Company more version</translation>
    </message>
    <message>
        <source>company_personal_to_enterprise_p</source>
        <translation>Companyersonal to enterprise</translation>
    </message>
    <message>
        <source>company_quit_description</source>
        <translation>Company quit description</translation>
    </message>
    <message>
        <source>org_bind_change_only_biz_yes_p</source>
        <translation>Org bind change only biz yes</translation>
    </message>
    <message>
        <source>company_reapply</source>
        <translation>Company reapply</translation>
    </message>
    <message>
        <source>company_rejected_description</source>
        <translation>Company rejected description</translation>
    </message>
    <message>
        <source>company_version_changed_placeholder</source>
        <translation>Company version changedlaceholder</translation>
    </message>
    <message>
        <source>compnay_rejected</source>
        <translation>Compnay rejected</translation>
    </message>
    <message>
        <source>company_action_join</source>
        <translation>Company action join</translation>
    </message>
    <message>
        <source>modify_name</source>
        <translation>Modify name</translation>
    </message>
    <message>
        <source>modify_pwd</source>
        <translation>Modifywd</translation>
    </message>
    <message>
        <source>modify_pwd_description</source>
        <translation>Modifywd description</translation>
    </message>
    <message>
        <source>modify_pwd_forget_old_pwd</source>
        <translation>Modifywd forget oldwd</translation>
    </message>
    <message>
        <source>modify_pwd_input_old_pwd</source>
        <translation>Modifywd input oldwd</translation>
    </message>
    <message>
        <source>modify_pwd_input_old_pwd_plz</source>
        <translation>Modifywd input oldwdlz</translation>
    </message>
    <message>
        <source>modify_pwd_new_pwd_description</source>
        <translation>Modifywd newwd description</translation>
    </message>
    <message>
        <source>modify_pwd_set_new_pwd</source>
        <translation>Modifywd set newwd</translation>
    </message>
    <message>
        <source>modify_pwd_verify_old_pwd_description</source>
        <translation>Modifywd verify oldwd description</translation>
    </message>
    <message>
        <source>modify_user_info_failed_acitivated</source>
        <translation>Modify user info failed acitivated</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>company_action_remove</source>
        <translation>Company action remove</translation>
    </message>
    <message>
        <source>user_center</source>
        <translation>User center</translation>
    </message>
    <message>
        <source>user_center_avatar</source>
        <translation>User center avatar</translation>
    </message>
    <message>
        <source>user_center_bind_mail</source>
        <translation>User center bind mail</translation>
    </message>
    <message>
        <source>user_center_bind_phone</source>
        <translation>User center bindhone</translation>
    </message>
    <message>
        <source>user_center_bind_wechat</source>
        <translation>User center bind wechat</translation>
    </message>
    <message>
        <source>user_center_cellphone</source>
        <translation>User center cellphone</translation>
    </message>
    <message>
        <source>user_center_cellphone_num</source>
        <translation>User center cellphone num</translation>
    </message>
    <message>
        <source>user_center_company</source>
        <translation>User center company</translation>
    </message>
    <message>
        <source>user_center_department</source>
        <translation>User center department</translation>
    </message>
    <message>
        <source>user_center_email</source>
        <translation>User center email</translation>
    </message>
    <message>
        <source>user_center_modify_pwd</source>
        <translation>User center modifywd</translation>
    </message>
    <message>
        <source>user_center_name</source>
        <translation>User center name</translation>
    </message>
    <message>
        <source>user_center_wechat</source>
        <translation>User center wechat</translation>
    </message>
    <message>
        <source>navigation_accout_right</source>
        <translation>Navigation accout right</translation>
    </message>
    <message>
        <source>bind_wechat_failed</source>
        <translation>Bind wechat failed</translation>
    </message>
    <message>
        <source>pcenter_modify_pwd_failed</source>
        <translation>Pcenter modifywd failed</translation>
    </message>
    <message>
        <source>company_info_admin</source>
        <translation>Company info admin</translation>
    </message>
    <message>
        <source>quit_org_current</source>
        <translation>Quit org current</translation>
    </message>
    <message>
        <source>setting_pwd</source>
        <translation>Settingwd</translation>
    </message>
    <message>
        <source>not_setting_pwd</source>
        <translation>Not settingwd</translation>
    </message>
    <message>
        <source>bind_wechat_success</source>
        <translation>Bind wechat success</translation>
    </message>
    <message>
        <source>bind_email_failed</source>
        <translation>Bind email failed</translation>
    </message>
    <message>
        <source>bind_email_success</source>
        <translation>Bind email success</translation>
    </message>
    <message>
        <source>bind_phone_success</source>
        <translation>Bindhone success</translation>
    </message>
    <message>
        <source>bind_phone_error</source>
        <translation>Bindhone error</translation>
    </message>
    <message>
        <source>company_exit</source>
        <translation>Company exit</translation>
    </message>
    <message>
        <source>modify_org_join_reject_submit2</source>
        <translation>Modify org join reject submit2</translation>
    </message>
    <message>
        <source>modify_org_join_reject_desc</source>
        <translation>Modify org join reject desc</translation>
    </message>
    <message>
        <source>pcenter_version_right</source>
        <translation>Pcenter version right</translation>
    </message>
    <message>
        <source>company_applying</source>
        <translation>Company applying</translation>
    </message>
    <message>
        <source>bind_wechat_failed_not_install</source>
        <translation>Bind wechat failed not install</translation>
    </message>
    <message>
        <source>company_quit_by_host_alert_msg</source>
        <translation>Company quit by host alert msg</translation>
    </message>
    <message>
        <source>company_quit_by_host_alert_msg_p</source>
        <translation>Company quit by host alert msg</translation>
    </message>
    <message>
        <source>company_quit_by_host_alert_title</source>
        <translation>Company quit by host alert title</translation>
    </message>
    <message>
        <source>personal_info</source>
        <translation>Personal info</translation>
    </message>
    <message>
        <source>account_security</source>
        <translation>Account security</translation>
    </message>
    <message>
        <source>not_bound</source>
        <translation>Not bound</translation>
    </message>
    <message>
        <source>bind</source>
        <translation>Bind</translation>
    </message>
    <message>
        <source>new_password</source>
        <translation>Newassword</translation>
    </message>
    <message>
        <source>origin_password</source>
        <translation>Originassword</translation>
    </message>
    <message>
        <source>version_price_title</source>
        <translation>Versionrice title</translation>
    </message>
    <message>
        <source>application_submitted</source>
        <translation>Application submitted</translation>
    </message>
    <message>
        <source>application_submit_failed</source>
        <translation>Application submit failed</translation>
    </message>
    <message>
        <source>company_not_existed</source>
        <translation>Company not existed</translation>
    </message>
    <message>
        <source>applying</source>
        <translation>Applying</translation>
    </message>
    <message>
        <source>in_company_already</source>
        <translation>In company already</translation>
    </message>
    <message>
        <source>cancel_apply_alert_title</source>
        <translation>Cancel apply alert title</translation>
    </message>
    <message>
        <source>cancel_apply_alert_msg</source>
        <translation>Cancel apply alert msg</translation>
    </message>
    <message>
        <source>cancel_succeeded</source>
        <translation>Cancel succeeded</translation>
    </message>
    <message>
        <source>cancel_failed</source>
        <translation>Cancel failed</translation>
    </message>
    <message>
        <source>cancel_failed_in_company_already</source>
        <translation>Cancel failed in company already</translation>
    </message>
    <message>
        <source>quit_company_alert_title</source>
        <translation>Quit company alert title</translation>
    </message>
    <message>
        <source>quit_company_alert_msg</source>
        <translation>Quit company alert msg</translation>
    </message>
    <message>
        <source>quitting_company</source>
        <translation>Quitting company</translation>
    </message>
    <message>
        <source>quit_company_failed</source>
        <translation>Quit company failed</translation>
    </message>
    <message>
        <source>quit_company_succeeded</source>
        <translation>Quit company succeeded</translation>
    </message>
    <message>
        <source>not_in_a_company</source>
        <translation>Not in a company</translation>
    </message>
    <message>
        <source>bind_phone_alert_title</source>
        <translation>Bindhone alert title</translation>
    </message>
    <message>
        <source>bind_phone_alert_msg</source>
        <translation>Bindhone alert msg</translation>
    </message>
    <message>
        <source>bind_now</source>
        <translation>Bind now</translation>
    </message>
    <message>
        <source>mail_bind_already</source>
        <translation>Mail bind already</translation>
    </message>
    <message>
        <source>wechat_bind_already</source>
        <translation>Wechat bind already</translation>
    </message>
    <message>
        <source>bind_unfinished_alert_title</source>
        <translation>Bind unfinished alert title</translation>
    </message>
    <message>
        <source>bind_succeeded</source>
        <translation>Bind succeeded</translation>
    </message>
    <message>
        <source>bind_failed</source>
        <translation>Bind failed</translation>
    </message>
    <message>
        <source>binding</source>
        <translation>Binding</translation>
    </message>
    <message>
        <source>schedule_query_failed_p</source>
        <translation>Schedule query failed</translation>
    </message>
    <message>
        <source>common_conference_ended_already</source>
        <translation>Common conference ended already</translation>
    </message>
    <message>
        <source>logout_another_phone_login</source>
        <translation>Logout anotherhone login</translation>
    </message>
    <message>
        <source>logout_another_pc_login</source>
        <translation>Logout anotherc login</translation>
    </message>
    <message>
        <source>logout_another_device_kick_me</source>
        <translation>Logout another device kick me</translation>
    </message>
    <message>
        <source>device_manage_meeting_already_tip_p</source>
        <translation>Device manage meeting already tip</translation>
    </message>
    <message>
        <source>device_manage_meeting_already_tip</source>
        <translation>Device manage meeting already tip</translation>
    </message>
    <message>
        <source>device_manage_meeting_already_by_phone</source>
        <translation>Device manage meeting already byhone</translation>
    </message>
    <message>
        <source>device_manage_meeting_already_by_pc</source>
        <translation>Device manage meeting already byc</translation>
    </message>
    <message>
        <source>account_left_time_in_minutes</source>
        <translation>Account left time in minutes</translation>
    </message>
    <message>
        <source>account_left_time_in_minutes_p</source>
        <translation>Account left time in minutes</translation>
    </message>
    <message>
        <source>account_with_money</source>
        <translation>Account with money</translation>
    </message>
    <message>
        <source>bind_company_first</source>
        <translation>Bind company first</translation>
    </message>
    <message>
        <source>bind_phone_description</source>
        <translation>Bindhone description</translation>
    </message>
    <message>
        <source>bind_phone_right_now</source>
        <translation>Bindhone right now</translation>
    </message>
    <message>
        <source>conference_all</source>
        <translation>Conference all</translation>
    </message>
    <message>
        <source>conference_join</source>
        <translation>Conference join</translation>
    </message>
    <message>
        <source>conference_join_failed_other_company</source>
        <translation>Conference join failed other company</translation>
    </message>
    <message>
        <source>conference_join_history</source>
        <translation>Conference join history</translation>
    </message>
    <message>
        <source>conference_last_join_placeholder</source>
        <translation>Conference last joinlaceholder</translation>
    </message>
    <message>
        <source>conference_list_loading</source>
        <translation>Conference list loading</translation>
    </message>
    <message>
        <source>conference_pwd_get_failed</source>
        <translation>Conferencewd get failed</translation>
    </message>
    <message>
        <source>conference_signal_interrupted</source>
        <translation>Conference signal interrupted</translation>
    </message>
    <message>
        <source>conference_start_soon</source>
        <translation>Conference start soon</translation>
    </message>
    <message>
        <source>conference_status_cancelled</source>
        <translation>Conference status cancelled</translation>
    </message>
    <message>
        <source>conference_status_ended</source>
        <translation>Conference status ended</translation>
    </message>
    <message>
        <source>conference_status_on</source>
        <translation>Conference status on</translation>
    </message>
    <message>
        <source>conference_status_unstarted</source>
        <translation>Conference status unstarted</translation>
    </message>
    <message>
        <source>conference_today</source>
        <translation>Conference today</translation>
    </message>
    <message>
        <source>filter_conference_other</source>
        <translation>Filter conference other</translation>
    </message>
    <message>
        <source>filter_conference_show_all</source>
        <translation>Filter conference show all</translation>
    </message>
    <message>
        <source>filter_conference_today</source>
        <translation>Filter conference today</translation>
    </message>
    <message>
        <source>filter_conference_view</source>
        <translation>Filter conference view</translation>
    </message>
    <message>
        <source>filter_conference_view_daily</source>
        <translation>Filter conference view daily</translation>
    </message>
    <message>
        <source>filter_conference_view_weekly</source>
        <translation>Filter conference view weekly</translation>
    </message>
    <message>
        <source>input_conference_id</source>
        <translation>Input conference id</translation>
    </message>
    <message>
        <source>input_conference_id_plz</source>
        <translation>Input conference idlz</translation>
    </message>
    <message>
        <source>input_conference_pwd</source>
        <translation>Input conferencewd</translation>
    </message>
    <message>
        <source>join_conference_msg</source>
        <translation>Join conference msg</translation>
    </message>
    <message>
        <source>no_conference</source>
        <translation>No conference</translation>
    </message>
    <message>
        <source>no_conference_arrange_now</source>
        <translation>No conference arrange now</translation>
    </message>
    <message>
        <source>page_title_conference</source>
        <translation>Page title conference</translation>
    </message>
    <message>
        <source>page_title_home</source>
        <translation>Page title home</translation>
    </message>
    <message>
        <source>update_list_failed</source>
        <translation>Update list failed</translation>
    </message>
    <message>
        <source>conference_emtpy</source>
        <translation>Conference emtpy</translation>
    </message>
    <message>
        <source>errorcode_join_failed</source>
        <translation>Errorcode join failed</translation>
    </message>
    <message>
        <source>conference_locked_title</source>
        <translation>Conference locked title</translation>
    </message>
    <message>
        <source>conference_locked_alert</source>
        <translation>Conference locked alert</translation>
    </message>
    <message>
        <source>has_end_the_conference</source>
        <translation>Has end the conference</translation>
    </message>
    <message>
        <source>has_end_the_conference_p</source>
        <translation>Has end the conference</translation>
    </message>
    <message>
        <source>room_leaving</source>
        <translation>Room leaving</translation>
    </message>
    <message>
        <source>change_of_metting</source>
        <translation>Change of metting</translation>
    </message>
    <message>
        <source>rearrange_meeting_for_mettingroom_delete_p</source>
        <translation>Rearrange meeting for mettingroom delete</translation>
    </message>
    <message>
        <source>rearrange_meeting_for_mettingroom_delete</source>
        <translation>Rearrange meeting for mettingroom delete</translation>
    </message>
    <message>
        <source>logout_alert_title</source>
        <translation>Logout alert title</translation>
    </message>
    <message>
        <source>logout_alert_msg</source>
        <translation>Logout alert msg</translation>
    </message>
    <message>
        <source>popup_logout</source>
        <translation>Popup logout</translation>
    </message>
    <message>
        <source>conference_id_error</source>
        <translation>Conference id error</translation>
    </message>
    <message>
        <source>conference_not_existed</source>
        <translation>Conference not existed</translation>
    </message>
    <message>
        <source>conference_not_started</source>
        <translation>Conference not started</translation>
    </message>
    <message>
        <source>conference_ended_already</source>
        <translation>Conference ended already</translation>
    </message>
    <message>
        <source>join_failed_conference_room_reaches_toplimit</source>
        <translation>Join failed conference room reaches toplimit</translation>
    </message>
    <message>
        <source>room_is_cancel</source>
        <translation>Room is cancel</translation>
    </message>
    <message>
        <source>room_not_exist</source>
        <translation>Room not exist</translation>
    </message>
    <message>
        <source>token_error</source>
        <translation>Token error</translation>
    </message>
    <message>
        <source>conference_pwd_error</source>
        <translation>Conferencewd error</translation>
    </message>
    <message>
        <source>join_conference_failed</source>
        <translation>Join conference failed</translation>
    </message>
    <message>
        <source>join_conference_unauthorized_alert_title</source>
        <translation>Join conference unauthorized alert title</translation>
    </message>
    <message>
        <source>join_conference_unauthorized_alert_msg</source>
        <translation>Join conference unauthorized alert msg</translation>
    </message>
    <message>
        <source>conference_id_empty</source>
        <translation>Conference id empty</translation>
    </message>
    <message>
        <source>conference_room_is_occupied</source>
        <translation>Conference room is occupied</translation>
    </message>
    <message>
        <source>conference_room_out_limit</source>
        <translation>Conference room out limit</translation>
    </message>
    <message>
        <source>joining</source>
        <translation>Joining</translation>
    </message>
    <message>
        <source>in_another_conference_already</source>
        <translation>In another conference already</translation>
    </message>
    <message>
        <source>conference_enter_waiting</source>
        <translation>Conference enter waiting</translation>
    </message>
    <message>
        <source>conference_open_enter_waiting</source>
        <translation>Conference open enter waiting</translation>
    </message>
    <message>
        <source>conference_arrange_waiting_switch_desc</source>
        <translation>Conference arrange waiting switch desc</translation>
    </message>
    <message>
        <source>conference_arrange_waiting_switch_title</source>
        <translation>Conference arrange waiting switch title</translation>
    </message>
    <message>
        <source>conference_arrange_waiting_switch_tips</source>
        <translation>Conference arrange waiting switch tips</translation>
    </message>
    <message>
        <source>conference_advanced_sync_to_calendar</source>
        <translation>Conference advanced sync to calendar</translation>
    </message>
    <message>
        <source>conference_advanced_add_to_calendar</source>
        <translation>Conference advanced add to calendar</translation>
    </message>
    <message>
        <source>add_to_calendar_failed</source>
        <translation>Add to calendar failed</translation>
    </message>
    <message>
        <source>add_to_calendar_succeeded</source>
        <translation>Add to calendar succeeded</translation>
    </message>
    <message>
        <source>add_to_calendar_failed_retry</source>
        <translation>Add to calendar failed retry</translation>
    </message>
    <message>
        <source>add_to_calendar_failed_content</source>
        <translation>Add to calendar failed content</translation>
    </message>
    <message>
        <source>do_not_add_to_calendar</source>
        <translation>Do not add to calendar</translation>
    </message>
    <message>
        <source>add_to_calendar_failed_auth_setting</source>
        <translation>Add to calendar failed auth setting</translation>
    </message>
    <message>
        <source>add_to_calendar_failed_tip</source>
        <translation>Add to calendar failed tip</translation>
    </message>
    <message>
        <source>calendar_work_title</source>
        <translation>Calendar work title</translation>
    </message>
    <message>
        <source>edit_beginTime_failed_inprogress</source>
        <translation>Edit begintime failed inprogress</translation>
    </message>
    <message>
        <source>edit_conference_while_some_one_in</source>
        <translation>Edit conference while some one in</translation>
    </message>
    <message>
        <source>delete_conference_while_some_one_in</source>
        <translation>Delete conference while some one in</translation>
    </message>
    <message>
        <source>conference_option_disable</source>
        <translation>Conference option disable</translation>
    </message>
    <message>
        <source>conference_authority_limit</source>
        <translation>Conference authority limit</translation>
    </message>
    <message>
        <source>wechat</source>
        <translation>Wechat</translation>
    </message>
    <message>
        <source>wechat_work</source>
        <translation>Wechat work</translation>
    </message>
    <message>
        <source>qq</source>
        <translation>Qq</translation>
    </message>
    <message>
        <source>dingding</source>
        <translation>Dingding</translation>
    </message>
    <message>
        <source>invite_copy_text</source>
        <translation>Invite copy text</translation>
    </message>
    <message>
        <source>invite_send_message</source>
        <translation>Invite send message</translation>
    </message>
    <message>
        <source>invite_send_email</source>
        <translation>Invite send email</translation>
    </message>
    <message>
        <source>invite_send_list_title</source>
        <translation>Invite send list title</translation>
    </message>
    <message>
        <source>invite_content_pwd</source>
        <translation>Invite contentwd</translation>
    </message>
    <message>
        <source>invite_failed_wechatwork_not_installed</source>
        <translation>Invite failed wechatwork not installed</translation>
    </message>
    <message>
        <source>invite_failed_qq_not_installed</source>
        <translation>Invite failed qq not installed</translation>
    </message>
    <message>
        <source>invite_failed_dingtalk_not_installed</source>
        <translation>Invite failed dingtalk not installed</translation>
    </message>
    <message>
        <source>invite_failed_wechatwork_version_too_low</source>
        <translation>Invite failed wechatwork version too low</translation>
    </message>
    <message>
        <source>invite_failed_qq_version_too_low</source>
        <translation>Invite failed qq version too low</translation>
    </message>
    <message>
        <source>invite_failed_dingtalk_version_too_low</source>
        <translation>Invite failed dingtalk version too low</translation>
    </message>
    <message>
        <source>invite_failed_email_unavailable_alert_title</source>
        <translation>Invite failed email unavailable alert title</translation>
    </message>
    <message>
        <source>invite_failed_email_unavailable_alert_message</source>
        <translation>Invite failed email unavailable alert message</translation>
    </message>
    <message>
        <source>invite_failed_email_unavailable_alert_setting</source>
        <translation>Invite failed email unavailable alert setting</translation>
    </message>
    <message>
        <source>invite_content_time</source>
        <translation>Invite content time</translation>
    </message>
    <message>
        <source>invite_email_conent</source>
        <translation>Invite email conent</translation>
    </message>
    <message>
        <source>create_conference_attendee_search_hint</source>
        <translation>Create conference attendee search hint</translation>
    </message>
    <message>
        <source>invite_email_list_title</source>
        <translation>Invite email list title</translation>
    </message>
    <message>
        <source>conference_enterprise_search_tip_no_cellphone</source>
        <translation>Conference enterprise search tip no cellphone</translation>
    </message>
    <message>
        <source>conference_personal_search_tip_no_cellphone</source>
        <translation>Conferenceersonal search tip no cellphone</translation>
    </message>
    <message>
        <source>conference_enterprise_inner_search_tip</source>
        <translation>Conference enterprise inner search tip</translation>
    </message>
    <message>
        <source>conference_enterprise_inner_search_tip_no_cellphone</source>
        <translation>Conference enterprise inner search tip no cellphone</translation>
    </message>
    <message>
        <source>conference_add_attendee</source>
        <translation>Conference add attendee</translation>
    </message>
    <message>
        <source>conference_add_from_hierarchy</source>
        <translation>Conference add from hierarchy</translation>
    </message>
    <message>
        <source>conference_added_description</source>
        <translation>Conference added description</translation>
    </message>
    <message>
        <source>conference_added_placeholder</source>
        <translation>Conference addedlaceholder</translation>
    </message>
    <message>
        <source>conference_added_placeholder_p</source>
        <translation>Conference addedlaceholder</translation>
    </message>
    <message>
        <source>conference_advanced_options</source>
        <translation>Conference advanced options</translation>
    </message>
    <message>
        <source>conference_arrange</source>
        <translation>Conference arrange</translation>
    </message>
    <message>
        <source>conference_attendee</source>
        <translation>Conference attendee</translation>
    </message>
    <message>
        <source>conference_attendee_default_camera_mic</source>
        <translation>Conference attendee default camera mic</translation>
    </message>
    <message>
        <source>conference_attendee_only_myself</source>
        <translation>Conference attendee only myself</translation>
    </message>
    <message>
        <source>conference_attendee_placeholder</source>
        <translation>Conference attendeelaceholder</translation>
    </message>
    <message>
        <source>conference_cancel_weekly_failed</source>
        <translation>Conference cancel weekly failed</translation>
    </message>
    <message>
        <source>conference_cancel_weekly_failed_p</source>
        <translation>Conference cancel weekly failed</translation>
    </message>
    <message>
        <source>conference_default_title_placeholder</source>
        <translation>Conference default titlelaceholder</translation>
    </message>
    <message>
        <source>conference_default_title_placeholder_p</source>
        <translation>Conference default titlelaceholder</translation>
    </message>
    <message>
        <source>conference_delete_already</source>
        <translation>Conference delete already</translation>
    </message>
    <message>
        <source>conference_detail_attendee</source>
        <translation>Conference detail attendee</translation>
    </message>
    <message>
        <source>conference_detail_count</source>
        <translation>Conference detail count</translation>
    </message>
    <message>
        <source>conference_detail_count_p</source>
        <translation>Conference detail count</translation>
    </message>
    <message>
        <source>conference_detail_delete_all</source>
        <translation>Conference detail delete all</translation>
    </message>
    <message>
        <source>conference_detail_delete_current</source>
        <translation>Conference detail delete current</translation>
    </message>
    <message>
        <source>confereccedetail_tipwindow_radiobtntext_current</source>
        <translation>Confereccedetail tipwindow radiobtntext current</translation>
    </message>
    <message>
        <source>conference_detail_delete_non_weekly</source>
        <translation>Conference detail delete non weekly</translation>
    </message>
    <message>
        <source>conference_detail_edit</source>
        <translation>Conference detail edit</translation>
    </message>
    <message>
        <source>conference_detail_edit_all</source>
        <translation>Conference detail edit all</translation>
    </message>
    <message>
        <source>conference_detail_edit_current</source>
        <translation>Conference detail edit current</translation>
    </message>
    <message>
        <source>conference_detail_get_failed</source>
        <translation>Conference detail get failed</translation>
    </message>
    <message>
        <source>conference_detail_host_description_p</source>
        <translation>Conference detail host description</translation>
    </message>
    <message>
        <source>conference_detail_id</source>
        <translation>Conference detail id</translation>
    </message>
    <message>
        <source>conference_detail_join</source>
        <translation>Conference detail join</translation>
    </message>
    <message>
        <source>conference_detail_operate_weekly</source>
        <translation>Conference detail operate weekly</translation>
    </message>
    <message>
        <source>conference_detail_pwd_description_p</source>
        <translation>Conference detailwd description</translation>
    </message>
    <message>
        <source>conference_detail_show_pwd</source>
        <translation>Conference detail showwd</translation>
    </message>
    <message>
        <source>conference_detail_time</source>
        <translation>Conference detail time</translation>
    </message>
    <message>
        <source>conference_detail_time_p</source>
        <translation>Conference detail time</translation>
    </message>
    <message>
        <source>conference_detail_time_description_p</source>
        <translation>Conference detail time description</translation>
    </message>
    <message>
        <source>conference_duration</source>
        <translation>Conference duration</translation>
    </message>
    <message>
        <source>conference_duration_placeholder</source>
        <translation>Conference durationlaceholder</translation>
    </message>
    <message>
        <source>conference_edit</source>
        <translation>Conference edit</translation>
    </message>
    <message>
        <source>conference_enterprise_search_tip</source>
        <translation>Conference enterprise search tip</translation>
    </message>
    <message>
        <source>conference_enterprise_search_tip_p</source>
        <translation>Conference enterprise search tip</translation>
    </message>
    <message>
        <source>conference_host_default_camera_mic</source>
        <translation>Conference host default camera mic</translation>
    </message>
    <message>
        <source>conference_id</source>
        <translation>Conference id</translation>
    </message>
    <message>
        <source>conference_id_placeholder</source>
        <translation>Conference idlaceholder</translation>
    </message>
    <message>
        <source>conference_id_placeholder_p</source>
        <translation>Conference idlaceholder</translation>
    </message>
    <message>
        <source>conference_topic_placeholder</source>
        <translation>Conference topiclaceholder</translation>
    </message>
    <message>
        <source>conference_invite_placeholder</source>
        <translation>Conference invitelaceholder</translation>
    </message>
    <message>
        <source>conference_invite_placeholder_p</source>
        <translation>Conference invitelaceholder</translation>
    </message>
    <message>
        <source>conference_personal_search_tip</source>
        <translation>Conferenceersonal search tip</translation>
    </message>
    <message>
        <source>conference_alreadyselect_p</source>
        <translation>Conference alreadyselect</translation>
    </message>
    <message>
        <source>conference_pwd</source>
        <translation>Conferencewd</translation>
    </message>
    <message>
        <source>conference_pwd_input_tip</source>
        <translation>Conferencewd input tip</translation>
    </message>
    <message>
        <source>conference_save</source>
        <translation>Conference save</translation>
    </message>
    <message>
        <source>conference_search_none_placeholder</source>
        <translation>Conference search nonelaceholder</translation>
    </message>
    <message>
        <source>conference_start_time</source>
        <translation>Conference start time</translation>
    </message>
    <message>
        <source>conference_before_start_time</source>
        <translation>Conference before start time</translation>
    </message>
    <message>
        <source>conference_before_start_time_threshold</source>
        <translation>Conference before start time threshold</translation>
    </message>
    <message>
        <source>conference_title</source>
        <translation>Conference title</translation>
    </message>
    <message>
        <source>conference_title_input_tip</source>
        <translation>Conference title input tip</translation>
    </message>
    <message>
        <source>conference_weekly</source>
        <translation>Conference weekly</translation>
    </message>
    <message>
        <source>hierarchy_no_member</source>
        <translation>Hierarchy no member</translation>
    </message>
    <message>
        <source>invite_description</source>
        <translation>Invite description</translation>
    </message>
    <message>
        <source>invite_failed_wechat_not_installed</source>
        <translation>Invite failed wechat not installed</translation>
    </message>
    <message>
        <source>invite_failed_wechat_version_too_low</source>
        <translation>Invite failed wechat version too low</translation>
    </message>
    <message>
        <source>arrange</source>
        <translation>Arrange</translation>
    </message>
    <message>
        <source>edit_conference_has_start</source>
        <translation>Edit conference has start</translation>
    </message>
    <message>
        <source>conference_advanced_camera_on</source>
        <translation>Conference advanced camera on</translation>
    </message>
    <message>
        <source>conference_advanced_mic_on</source>
        <translation>Conference advanced mic on</translation>
    </message>
    <message>
        <source>conference_pwd_empty</source>
        <translation>Conferencewd empty</translation>
    </message>
    <message>
        <source>invite_failed</source>
        <translation>Invite failed</translation>
    </message>
    <message>
        <source>conference_date_next_day</source>
        <translation>Conference date next day</translation>
    </message>
    <message>
        <source>edit_conference_has_ended</source>
        <translation>Edit conference has ended</translation>
    </message>
    <message>
        <source>conference_has_ended</source>
        <translation>Conference has ended</translation>
    </message>
    <message>
        <source>invite_wechat_friend</source>
        <translation>Invite wechat friend</translation>
    </message>
    <message>
        <source>confereccedetail_conferenceid_copy</source>
        <translation>Confereccedetail conferenceid copy</translation>
    </message>
    <message>
        <source>choose_board_room</source>
        <translation>Choose board room</translation>
    </message>
    <message>
        <source>board_room_list</source>
        <translation>Board room list</translation>
    </message>
    <message>
        <source>board_room_leisure</source>
        <translation>Board room leisure</translation>
    </message>
    <message>
        <source>current_time_no_leisure_room</source>
        <translation>Current time no leisure room</translation>
    </message>
    <message>
        <source>can_contain_people_count</source>
        <translation>Can containeople count</translation>
    </message>
    <message>
        <source>room_occupied</source>
        <translation>Room occupied</translation>
    </message>
    <message>
        <source>board_room</source>
        <translation>Board room</translation>
    </message>
    <message>
        <source>no_board_leisure_room</source>
        <translation>No board leisure room</translation>
    </message>
    <message>
        <source>leisure_room_people_count</source>
        <translation>Leisure roomeople count</translation>
    </message>
    <message>
        <source>send_conference_invite</source>
        <translation>Send conference invite</translation>
    </message>
    <message>
        <source>room_occupied_tip</source>
        <translation>Room occupied tip</translation>
    </message>
    <message>
        <source>cloud_room_occupied</source>
        <translation>Cloud room occupied</translation>
    </message>
    <message>
        <source>week_confence_no_allow</source>
        <translation>Week confence no allow</translation>
    </message>
    <message>
        <source>only_select_cloud_room</source>
        <translation>Only select cloud room</translation>
    </message>
    <message>
        <source>load_failed_and_click_to_retry</source>
        <translation>Load failed and click to retry</translation>
    </message>
    <message>
        <source>room_occpuied_by_p</source>
        <translation>Room occpuied by</translation>
    </message>
    <message>
        <source>room_people_p</source>
        <translation>Roomeople</translation>
    </message>
    <message>
        <source>room_option_p</source>
        <translation>Room option</translation>
    </message>
    <message>
        <source>no_available_room_p</source>
        <translation>No available room</translation>
    </message>
    <message>
        <source>net_broken_query_room_failed_p</source>
        <translation>Net broken query room failed</translation>
    </message>
    <message>
        <source>query_room_failed_p</source>
        <translation>Query room failed</translation>
    </message>
    <message>
        <source>conference_start_time_invalid</source>
        <translation>Conference start time invalid</translation>
    </message>
    <message>
        <source>conference_durarion_invalid</source>
        <translation>Conference durarion invalid</translation>
    </message>
    <message>
        <source>arrange_conference_succeeded</source>
        <translation>Arrange conference succeeded</translation>
    </message>
    <message>
        <source>arrange_conference_failed</source>
        <translation>Arrange conference failed</translation>
    </message>
    <message>
        <source>arrange_conference_failed_room_occupied</source>
        <translation>Arrange conference failed room occupied</translation>
    </message>
    <message>
        <source>arrange_conference_failed_room_not_existed</source>
        <translation>Arrange conference failed room not existed</translation>
    </message>
    <message>
        <source>get_arrangement_roomlist_error</source>
        <translation>Get arrangement roomlist error</translation>
    </message>
    <message>
        <source>get_arrangement_roomlist_net_error</source>
        <translation>Get arrangement roomlist net error</translation>
    </message>
    <message>
        <source>arrange_conference_time_failed</source>
        <translation>Arrange conference time failed</translation>
    </message>
    <message>
        <source>arranging_conference</source>
        <translation>Arranging conference</translation>
    </message>
    <message>
        <source>cancel_arrange_conference_alert_title</source>
        <translation>Cancel arrange conference alert title</translation>
    </message>
    <message>
        <source>cancel_arrange_conference_alert_msg</source>
        <translation>Cancel arrange conference alert msg</translation>
    </message>
    <message>
        <source>start_time_invalid</source>
        <translation>Start time invalid</translation>
    </message>
    <message>
        <source>dutation_invalid</source>
        <translation>Dutation invalid</translation>
    </message>
    <message>
        <source>edit_conference_unauthorized</source>
        <translation>Edit conference unauthorized</translation>
    </message>
    <message>
        <source>conference_search_noresult</source>
        <translation>Conference search noresult</translation>
    </message>
    <message>
        <source>edit_succeeded</source>
        <translation>Edit succeeded</translation>
    </message>
    <message>
        <source>edit_failed</source>
        <translation>Edit failed</translation>
    </message>
    <message>
        <source>edit_failed_inprogress</source>
        <translation>Edit failed inprogress</translation>
    </message>
    <message>
        <source>edit_conference_failed_room_not_existed</source>
        <translation>Edit conference failed room not existed</translation>
    </message>
    <message>
        <source>edit_failed_canceled</source>
        <translation>Edit failed canceled</translation>
    </message>
    <message>
        <source>cancel_edit_conference_alert_title</source>
        <translation>Cancel edit conference alert title</translation>
    </message>
    <message>
        <source>cancel_edit_conference_alert_msg</source>
        <translation>Cancel edit conference alert msg</translation>
    </message>
    <message>
        <source>delete_conference_alert_title</source>
        <translation>Delete conference alert title</translation>
    </message>
    <message>
        <source>delete_conference_alert_msg</source>
        <translation>Delete conference alert msg</translation>
    </message>
    <message>
        <source>delete_conference_unauthorized_alert_title</source>
        <translation>Delete conference unauthorized alert title</translation>
    </message>
    <message>
        <source>delete_conference_unauthorized_alert_msg</source>
        <translation>Delete conference unauthorized alert msg</translation>
    </message>
    <message>
        <source>delete_conference_failed_started</source>
        <translation>Delete conference failed started</translation>
    </message>
    <message>
        <source>deleting_conference</source>
        <translation>Deleting conference</translation>
    </message>
    <message>
        <source>delete_conference_failed</source>
        <translation>Delete conference failed</translation>
    </message>
    <message>
        <source>delete_failed_inprogress</source>
        <translation>Delete failed inprogress</translation>
    </message>
    <message>
        <source>delete_failed_canceled</source>
        <translation>Delete failed canceled</translation>
    </message>
    <message>
        <source>delete_conference_succeeded</source>
        <translation>Delete conference succeeded</translation>
    </message>
    <message>
        <source>edit_conference_unauthorized_alert_title</source>
        <translation>Edit conference unauthorized alert title</translation>
    </message>
    <message>
        <source>edit_conference_unauthorized_alert_msg</source>
        <translation>Edit conference unauthorized alert msg</translation>
    </message>
    <message>
        <source>device_microphone_privacy_title</source>
        <translation>Device microphonerivacy title</translation>
    </message>
    <message>
        <source>device_camera_privacy_title</source>
        <translation>Device camerarivacy title</translation>
    </message>
    <message>
        <source>device_privacy_setting_button</source>
        <translation>Devicerivacy setting button</translation>
    </message>
    <message>
        <source>device_camera_privacy_tip_phone</source>
        <translation>Device camerarivacy tiphone</translation>
    </message>
    <message>
        <source>device_camera_privacy_tip_mac</source>
        <translation>Device camerarivacy tip mac</translation>
    </message>
    <message>
        <source>device_camera_privacy_tip_win</source>
        <translation>Device camerarivacy tip win</translation>
    </message>
    <message>
        <source>device_microphone_privacy_tip_phone</source>
        <translation>Device microphonerivacy tiphone</translation>
    </message>
    <message>
        <source>device_microphone_privacy_tip_mac</source>
        <translation>Device microphonerivacy tip mac</translation>
    </message>
    <message>
        <source>device_microphone_privacy_tip_win</source>
        <translation>Device microphonerivacy tip win</translation>
    </message>
    <message>
        <source>device_microphone_empty_tip</source>
        <translation>Device microphone empty tip</translation>
    </message>
    <message>
        <source>device_camera_empty_tip</source>
        <translation>Device camera empty tip</translation>
    </message>
    <message>
        <source>device_speaker_empty_tip</source>
        <translation>Device speaker empty tip</translation>
    </message>
    <message>
        <source>device_rationale_camera</source>
        <translation>Device rationale camera</translation>
    </message>
    <message>
        <source>device_rationale_write_calendar</source>
        <translation>Device rationale write calendar</translation>
    </message>
    <message>
        <source>device_rationale_write_external</source>
        <translation>Device rationale write external</translation>
    </message>
    <message>
        <source>record_privacy_title</source>
        <translation>Recordrivacy title</translation>
    </message>
    <message>
        <source>room_window_title_tooltip</source>
        <translation>Room window title tooltip</translation>
    </message>
    <message>
        <source>end_of_conference_p</source>
        <translation>End of conference</translation>
    </message>
    <message>
        <source>end_of_conference</source>
        <translation>End of conference</translation>
    </message>
    <message>
        <source>mac_mic_need_authorization_p</source>
        <translation>Mac mic need authorization</translation>
    </message>
    <message>
        <source>mac_camera_need_authorization_p</source>
        <translation>Mac camera need authorization</translation>
    </message>
    <message>
        <source>mic_open_close_failed_p</source>
        <translation>Mic open close failed</translation>
    </message>
    <message>
        <source>camera_open_close_failed_p</source>
        <translation>Camera open close failed</translation>
    </message>
    <message>
        <source>speaker_open_close_failed_p</source>
        <translation>Speaker open close failed</translation>
    </message>
    <message>
        <source>toolbar_windows_switch_p</source>
        <translation>Toolbar windows switch</translation>
    </message>
    <message>
        <source>joining_conference</source>
        <translation>Joining conference</translation>
    </message>
    <message>
        <source>joining_conference_network_reconnect</source>
        <translation>Joining conference network reconnect</translation>
    </message>
    <message>
        <source>network_connect_failed_pc</source>
        <translation>Network connect failedc</translation>
    </message>
    <message>
        <source>network_connect_failed_mobile_title</source>
        <translation>Network connect failed mobile title</translation>
    </message>
    <message>
        <source>network_connect_failed_mobile_tips</source>
        <translation>Network connect failed mobile tips</translation>
    </message>
    <message>
        <source>network_reconnect_succeeded</source>
        <translation>Network reconnect succeeded</translation>
    </message>
    <message>
        <source>network_reconnect_failed_title</source>
        <translation>Network reconnect failed title</translation>
    </message>
    <message>
        <source>network_reconnect_failed_tips</source>
        <translation>Network reconnect failed tips</translation>
    </message>
    <message>
        <source>turn_on_mic</source>
        <translation>Turn on mic</translation>
    </message>
    <message>
        <source>turn_off_mic</source>
        <translation>Turn off mic</translation>
    </message>
    <message>
        <source>turn_on_camera</source>
        <translation>Turn on camera</translation>
    </message>
    <message>
        <source>turn_off_camera</source>
        <translation>Turn off camera</translation>
    </message>
    <message>
        <source>turn_on_speaker</source>
        <translation>Turn on speaker</translation>
    </message>
    <message>
        <source>turn_off_speaker</source>
        <translation>Turn off speaker</translation>
    </message>
    <message>
        <source>turn_on_mic_by_host</source>
        <translation>Turn on mic by host</translation>
    </message>
    <message>
        <source>turn_off_mic_by_host</source>
        <translation>Turn off mic by host</translation>
    </message>
    <message>
        <source>turn_off_camera_by_host</source>
        <translation>Turn off camera by host</translation>
    </message>
    <message>
        <source>not_permission_operate_av_devices</source>
        <translation>Notermission operate av devices</translation>
    </message>
    <message>
        <source>room_network_broken</source>
        <translation>Room network broken</translation>
    </message>
    <message>
        <source>start_record</source>
        <translation>Start record</translation>
    </message>
    <message>
        <source>end_record_alert_title</source>
        <translation>End record alert title</translation>
    </message>
    <message>
        <source>end_record_alert_tips</source>
        <translation>End record alert tips</translation>
    </message>
    <message>
        <source>end_record</source>
        <translation>End record</translation>
    </message>
    <message>
        <source>exit_conference_alert_title_stop_record_title</source>
        <translation>Exit conference alert title stop record title</translation>
    </message>
    <message>
        <source>exit_conference_alert_title_stop_record_tips</source>
        <translation>Exit conference alert title stop record tips</translation>
    </message>
    <message>
        <source>disk_space_insufficient</source>
        <translation>Disk space insufficient</translation>
    </message>
    <message>
        <source>disk_space_shortage</source>
        <translation>Disk space shortage</translation>
    </message>
    <message>
        <source>title_app_record_request_privileges</source>
        <translation>Title app record requestrivileges</translation>
    </message>
    <message>
        <source>in_exit_fullscreen</source>
        <translation>In exit fullscreen</translation>
    </message>
    <message>
        <source>turn_on_off_camera</source>
        <translation>Turn on off camera</translation>
    </message>
    <message>
        <source>turn_on_off_mic</source>
        <translation>Turn on off mic</translation>
    </message>
    <message>
        <source>exit_conference_alert_title</source>
        <translation>Exit conference alert title</translation>
    </message>
    <message>
        <source>exit_conference_alert_tips</source>
        <translation>Exit conference alert tips</translation>
    </message>
    <message>
        <source>av_device_lock</source>
        <translation>Av device lock</translation>
    </message>
    <message>
        <source>leave_conference_msg</source>
        <translation>Leave conference msg</translation>
    </message>
    <message>
        <source>network_inaccess</source>
        <translation>Network inaccess</translation>
    </message>
    <message>
        <source>network_inaccess_description</source>
        <translation>Network inaccess description</translation>
    </message>
    <message>
        <source>room_about_conference_id</source>
        <translation>Room about conference id</translation>
    </message>
    <message>
        <source>toolbar_invite</source>
        <translation>Toolbar invite</translation>
    </message>
    <message>
        <source>toolbar_record</source>
        <translation>Toolbar record</translation>
    </message>
    <message>
        <source>toolbar_stop_record</source>
        <translation>Toolbar stop record</translation>
    </message>
    <message>
        <source>conference_prepare_failed_title</source>
        <translation>Conferencerepare failed title</translation>
    </message>
    <message>
        <source>conference_prepare_failed_tips</source>
        <translation>Conferencerepare failed tips</translation>
    </message>
    <message>
        <source>conference_prepare_finish_tips</source>
        <translation>Conferencerepare finish tips</translation>
    </message>
    <message>
        <source>functional_tips_about_more_btn</source>
        <translation>Functional tips about more btn</translation>
    </message>
    <message>
        <source>conference_end</source>
        <translation>Conference end</translation>
    </message>
    <message>
        <source>invite_attendees</source>
        <translation>Invite attendees</translation>
    </message>
    <message>
        <source>conference_link</source>
        <translation>Conference link</translation>
    </message>
    <message>
        <source>copy_Invite_text</source>
        <translation>Copy invite text</translation>
    </message>
    <message>
        <source>after_the_end_of_title</source>
        <translation>After the end of title</translation>
    </message>
    <message>
        <source>after_the_end_of_conference</source>
        <translation>After the end of conference</translation>
    </message>
    <message>
        <source>conference_leave</source>
        <translation>Conference leave</translation>
    </message>
    <message>
        <source>failure_to_close_the_conference</source>
        <translation>Failure to close the conference</translation>
    </message>
    <message>
        <source>titlebar_subtitle_start</source>
        <translation>Titlebar subtitle start</translation>
    </message>
    <message>
        <source>copy_invite_information</source>
        <translation>Copy invite information</translation>
    </message>
    <message>
        <source>play_error</source>
        <translation>Play error</translation>
    </message>
    <message>
        <source>high_quality</source>
        <translation>High quality</translation>
    </message>
    <message>
        <source>good</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>bad</source>
        <translation>Bad</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>network_quality_p</source>
        <translation>Network quality</translation>
    </message>
    <message>
        <source>camera_error</source>
        <translation>Camera error</translation>
    </message>
    <message>
        <source>open_or_close_camera</source>
        <translation>Open or close camera</translation>
    </message>
    <message>
        <source>microphone_error</source>
        <translation>Microphone error</translation>
    </message>
    <message>
        <source>open_or_close_microphone</source>
        <translation>Open or close microphone</translation>
    </message>
    <message>
        <source>speaker_error</source>
        <translation>Speaker error</translation>
    </message>
    <message>
        <source>open_or_close_speaker</source>
        <translation>Open or close speaker</translation>
    </message>
    <message>
        <source>close_microphone</source>
        <translation>Close microphone</translation>
    </message>
    <message>
        <source>close_speaker</source>
        <translation>Close speaker</translation>
    </message>
    <message>
        <source>open_speaker</source>
        <translation>Open speaker</translation>
    </message>
    <message>
        <source>sb_sharing_screen_now_you_can_not_sharing</source>
        <translation>Sb sharing screen now you can not sharing</translation>
    </message>
    <message>
        <source>close_request_when_record_host</source>
        <translation>Close request when record host</translation>
    </message>
    <message>
        <source>close_request_when_record</source>
        <translation>Close request when record</translation>
    </message>
    <message>
        <source>record_error_occured</source>
        <translation>Record error occured</translation>
    </message>
    <message>
        <source>close_record</source>
        <translation>Close record</translation>
    </message>
    <message>
        <source>copy_shared_url</source>
        <translation>Copy shared url</translation>
    </message>
    <message>
        <source>record_add_time_mark</source>
        <translation>Record add time mark</translation>
    </message>
    <message>
        <source>turn_on_camera_p</source>
        <translation>Turn on camera</translation>
    </message>
    <message>
        <source>turn_off_camera_p</source>
        <translation>Turn off camera</translation>
    </message>
    <message>
        <source>turn_on_mic_p</source>
        <translation>Turn on mic</translation>
    </message>
    <message>
        <source>turn_off_mic_p</source>
        <translation>Turn off mic</translation>
    </message>
    <message>
        <source>waiting_text</source>
        <translation>Waiting text</translation>
    </message>
    <message>
        <source>set_assist_host</source>
        <translation>Set assist host</translation>
    </message>
    <message>
        <source>unset_assist_host</source>
        <translation>Unset assist host</translation>
    </message>
    <message>
        <source>member_list_close_camera_p</source>
        <translation>Member list close camera</translation>
    </message>
    <message>
        <source>member_list_open_camera_p</source>
        <translation>Member list open camera</translation>
    </message>
    <message>
        <source>member_list_set_assis_host_p</source>
        <translation>Member list set assis host</translation>
    </message>
    <message>
        <source>member_list_unset_assis_host_p</source>
        <translation>Member list unset assis host</translation>
    </message>
    <message>
        <source>member_list_set_member_waiting_p</source>
        <translation>Member list set member waiting</translation>
    </message>
    <message>
        <source>member_list_unset_member_waiting_p</source>
        <translation>Member list unset member waiting</translation>
    </message>
    <message>
        <source>member_list_set_member_permission_p</source>
        <translation>Member list set memberermission</translation>
    </message>
    <message>
        <source>member_list_unset_member_permission_p</source>
        <translation>Member list unset memberermission</translation>
    </message>
    <message>
        <source>member_list_open_microphone_p</source>
        <translation>Member list open microphone</translation>
    </message>
    <message>
        <source>member_list_close_microphone_p</source>
        <translation>Member list close microphone</translation>
    </message>
    <message>
        <source>member_list_more_p</source>
        <translation>Member list more</translation>
    </message>
    <message>
        <source>meeting_kickout_tips</source>
        <translation>Meeting kickout tips</translation>
    </message>
    <message>
        <source>member_list_enable_assistant_tips_placeholder</source>
        <translation>Member list enable assistant tipslaceholder</translation>
    </message>
    <message>
        <source>member_list_enable_assistant_tips_failed</source>
        <translation>Member list enable assistant tips failed</translation>
    </message>
    <message>
        <source>member_list_disable_assistant_tips_placeholder</source>
        <translation>Member list disable assistant tipslaceholder</translation>
    </message>
    <message>
        <source>member_list_disable_assistant_tips_failed</source>
        <translation>Member list disable assistant tips failed</translation>
    </message>
    <message>
        <source>member_list_was_enabled_assistant_tips</source>
        <translation>Member list was enabled assistant tips</translation>
    </message>
    <message>
        <source>member_list_was_disabled_assistant_tips</source>
        <translation>Member list was disabled assistant tips</translation>
    </message>
    <message>
        <source>member_list_disable_assistant_tips_placeholder_p</source>
        <translation>Member list disable assistant tipslaceholder</translation>
    </message>
    <message>
        <source>member_list_enable_assistant_tips_placeholder_p</source>
        <translation>Member list enable assistant tipslaceholder</translation>
    </message>
    <message>
        <source>member_list_name_suffix_self_assist_host</source>
        <translation>Member list name suffix self assist host</translation>
    </message>
    <message>
        <source>member_list_name_suffix_assist_host</source>
        <translation>Member list name suffix assist host</translation>
    </message>
    <message>
        <source>set_assist_host_tips_reach_top_limit</source>
        <translation>Set assist host tips reach top limit</translation>
    </message>
    <message>
        <source>set_assist_host_tips_reach_top_limit_p</source>
        <translation>Set assist host tips reach top limit</translation>
    </message>
    <message>
        <source>assist_host</source>
        <translation>Assist host</translation>
    </message>
    <message>
        <source>member_list_enable_conference_waiting_button_title</source>
        <translation>Member list enable conference waiting button title</translation>
    </message>
    <message>
        <source>member_list_disable_conference_waiting_button_title</source>
        <translation>Member list disable conference waiting button title</translation>
    </message>
    <message>
        <source>member_list_enable_conference_waiting_tips_placeholder</source>
        <translation>Member list enable conference waiting tipslaceholder</translation>
    </message>
    <message>
        <source>member_list_enable_conference_waiting_tips_placeholder_p</source>
        <translation>Member list enable conference waiting tipslaceholder</translation>
    </message>
    <message>
        <source>member_list_enable_conference_waiting_tips_failed</source>
        <translation>Member list enable conference waiting tips failed</translation>
    </message>
    <message>
        <source>member_list_disable_conference_waiting_tips_placeholder</source>
        <translation>Member list disable conference waiting tipslaceholder</translation>
    </message>
    <message>
        <source>member_list_disable_conference_waiting_tips_placeholder_p</source>
        <translation>Member list disable conference waiting tipslaceholder</translation>
    </message>
    <message>
        <source>member_list_disable_conference_waiting_tips_failed</source>
        <translation>Member list disable conference waiting tips failed</translation>
    </message>
    <message>
        <source>member_list_was_enabled_conference_waiting_tips</source>
        <translation>Member list was enabled conference waiting tips</translation>
    </message>
    <message>
        <source>member_list_was_disabled_conference_waiting_tips</source>
        <translation>Member list was disabled conference waiting tips</translation>
    </message>
    <message>
        <source>conference_waiting_view_title</source>
        <translation>Conference waiting view title</translation>
    </message>
    <message>
        <source>conference_waiting_view_desc</source>
        <translation>Conference waiting view desc</translation>
    </message>
    <message>
        <source>conference_waiting_view_leave_button_title</source>
        <translation>Conference waiting view leave button title</translation>
    </message>
    <message>
        <source>chat_disabled_by_host_tips</source>
        <translation>Chat disabled by host tips</translation>
    </message>
    <message>
        <source>chat_enabled_by_host_tips</source>
        <translation>Chat enabled by host tips</translation>
    </message>
    <message>
        <source>chat_disable_failed_tips</source>
        <translation>Chat disable failed tips</translation>
    </message>
    <message>
        <source>chat_enable_failed_tips</source>
        <translation>Chat enable failed tips</translation>
    </message>
    <message>
        <source>chat_disable_tips</source>
        <translation>Chat disable tips</translation>
    </message>
    <message>
        <source>chat_enable_tips</source>
        <translation>Chat enable tips</translation>
    </message>
    <message>
        <source>member_list_speaker_disable_p</source>
        <translation>Member list speaker disable</translation>
    </message>
    <message>
        <source>member_list_speaker_enable_p</source>
        <translation>Member list speaker enable</translation>
    </message>
    <message>
        <source>authorization_granted</source>
        <translation>Authorization granted</translation>
    </message>
    <message>
        <source>authorization_cancelled</source>
        <translation>Authorization cancelled</translation>
    </message>
    <message>
        <source>grant_cancel_authorization</source>
        <translation>Grant cancel authorization</translation>
    </message>
    <message>
        <source>authorize</source>
        <translation>Authorize</translation>
    </message>
    <message>
        <source>authorized</source>
        <translation>Authorized</translation>
    </message>
    <message>
        <source>conference_add_all</source>
        <translation>Conference add all</translation>
    </message>
    <message>
        <source>conference_cancel_add_all</source>
        <translation>Conference cancel add all</translation>
    </message>
    <message>
        <source>leave_conference</source>
        <translation>Leave conference</translation>
    </message>
    <message>
        <source>on_kickout</source>
        <translation>On kickout</translation>
    </message>
    <message>
        <source>search_member</source>
        <translation>Search member</translation>
    </message>
    <message>
        <source>toolbar_discussion</source>
        <translation>Toolbar discussion</translation>
    </message>
    <message>
        <source>toolbar_member</source>
        <translation>Toolbar member</translation>
    </message>
    <message>
        <source>all_attendee_camera_off</source>
        <translation>All attendee camera off</translation>
    </message>
    <message>
        <source>all_attendee_camera_off_by_host</source>
        <translation>All attendee camera off by host</translation>
    </message>
    <message>
        <source>all_attendee_not_allow_camera_on_by_host</source>
        <translation>All attendee not allow camera on by host</translation>
    </message>
    <message>
        <source>all_attendee_mic_off</source>
        <translation>All attendee mic off</translation>
    </message>
    <message>
        <source>all_attendee_mic_off_by_host</source>
        <translation>All attendee mic off by host</translation>
    </message>
    <message>
        <source>all_attendee_mic_on</source>
        <translation>All attendee mic on</translation>
    </message>
    <message>
        <source>all_attendee_mic_on_by_host</source>
        <translation>All attendee mic on by host</translation>
    </message>
    <message>
        <source>all_attendee_not_allow_mic_on_by_host</source>
        <translation>All attendee not allow mic on by host</translation>
    </message>
    <message>
        <source>control_all_camera_off</source>
        <translation>Control all camera off</translation>
    </message>
    <message>
        <source>control_all_mic_off</source>
        <translation>Control all mic off</translation>
    </message>
    <message>
        <source>control_all_mic_on</source>
        <translation>Control all mic on</translation>
    </message>
    <message>
        <source>control_allow_on_camera</source>
        <translation>Control allow on camera</translation>
    </message>
    <message>
        <source>control_allow_on_mic</source>
        <translation>Control allow on mic</translation>
    </message>
    <message>
        <source>control_allow_on_chat</source>
        <translation>Control allow on chat</translation>
    </message>
    <message>
        <source>control_allow_on_chat_enable_tips</source>
        <translation>Control allow on chat enable tips</translation>
    </message>
    <message>
        <source>control_allow_on_chat_disable_tips</source>
        <translation>Control allow on chat disable tips</translation>
    </message>
    <message>
        <source>control_allow_on_chat_enable_hover_tips</source>
        <translation>Control allow on chat enable hover tips</translation>
    </message>
    <message>
        <source>control_allow_on_chat_disable_hover_tips</source>
        <translation>Control allow on chat disable hover tips</translation>
    </message>
    <message>
        <source>control_confirm_off_all_camera_title</source>
        <translation>Control confirm off all camera title</translation>
    </message>
    <message>
        <source>control_confirm_off_all_camera_tips</source>
        <translation>Control confirm off all camera tips</translation>
    </message>
    <message>
        <source>control_confirm_off_all_mic_title</source>
        <translation>Control confirm off all mic title</translation>
    </message>
    <message>
        <source>control_confirm_off_all_mic_tips</source>
        <translation>Control confirm off all mic tips</translation>
    </message>
    <message>
        <source>control_confirm_on_all_mic_title</source>
        <translation>Control confirm on all mic title</translation>
    </message>
    <message>
        <source>control_confirm_on_all_mic_tips</source>
        <translation>Control confirm on all mic tips</translation>
    </message>
    <message>
        <source>manage_attendee_placeholder</source>
        <translation>Manage attendeelaceholder</translation>
    </message>
    <message>
        <source>manage_attendee</source>
        <translation>Manage attendee</translation>
    </message>
    <message>
        <source>role_assistant_placeholder</source>
        <translation>Role assistantlaceholder</translation>
    </message>
    <message>
        <source>role_admin_placeholder</source>
        <translation>Role adminlaceholder</translation>
    </message>
    <message>
        <source>role_host_placeholder</source>
        <translation>Role hostlaceholder</translation>
    </message>
    <message>
        <source>role_me_assistant_placeholder</source>
        <translation>Role me assistantlaceholder</translation>
    </message>
    <message>
        <source>role_me_admin_placeholder</source>
        <translation>Role me adminlaceholder</translation>
    </message>
    <message>
        <source>role_me_host_placeholder</source>
        <translation>Role me hostlaceholder</translation>
    </message>
    <message>
        <source>role_me_placeholder</source>
        <translation>Role melaceholder</translation>
    </message>
    <message>
        <source>control_all_mic_off_failed</source>
        <translation>Control all mic off failed</translation>
    </message>
    <message>
        <source>control_cancel_allow_on_mic_failed</source>
        <translation>Control cancel allow on mic failed</translation>
    </message>
    <message>
        <source>control_allow_on_mic_failed</source>
        <translation>Control allow on mic failed</translation>
    </message>
    <message>
        <source>control_all_mic_on_failed</source>
        <translation>Control all mic on failed</translation>
    </message>
    <message>
        <source>control_all_camera_off_failed</source>
        <translation>Control all camera off failed</translation>
    </message>
    <message>
        <source>control_cancel_allow_on_camera_failed</source>
        <translation>Control cancel allow on camera failed</translation>
    </message>
    <message>
        <source>control_allow_on_camera_failed</source>
        <translation>Control allow on camera failed</translation>
    </message>
    <message>
        <source>control_allow_on_chat_failed</source>
        <translation>Control allow on chat failed</translation>
    </message>
    <message>
        <source>control_cancel_allow_on_chat_failed</source>
        <translation>Control cancel allow on chat failed</translation>
    </message>
    <message>
        <source>name_suffix_self</source>
        <translation>Name suffix self</translation>
    </message>
    <message>
        <source>name_suffix_self_host</source>
        <translation>Name suffix self host</translation>
    </message>
    <message>
        <source>name_suffix_self_admin</source>
        <translation>Name suffix self admin</translation>
    </message>
    <message>
        <source>name_suffix_host</source>
        <translation>Name suffix host</translation>
    </message>
    <message>
        <source>name_suffix_admin</source>
        <translation>Name suffix admin</translation>
    </message>
    <message>
        <source>lock_conference</source>
        <translation>Lock conference</translation>
    </message>
    <message>
        <source>unlock_conference</source>
        <translation>Unlock conference</translation>
    </message>
    <message>
        <source>lock_conference_toast</source>
        <translation>Lock conference toast</translation>
    </message>
    <message>
        <source>unlock_conference_toast</source>
        <translation>Unlock conference toast</translation>
    </message>
    <message>
        <source>share_authorization_grant_placeholder</source>
        <translation>Share authorization grantlaceholder</translation>
    </message>
    <message>
        <source>share_authorization_grant_placeholder_p</source>
        <translation>Share authorization grantlaceholder</translation>
    </message>
    <message>
        <source>share_authorization_withdraw_placeholder</source>
        <translation>Share authorization withdrawlaceholder</translation>
    </message>
    <message>
        <source>share_authorization_withdraw_placeholder_p</source>
        <translation>Share authorization withdrawlaceholder</translation>
    </message>
    <message>
        <source>share_authorization_withdrawn</source>
        <translation>Share authorization withdrawn</translation>
    </message>
    <message>
        <source>share_authotization_granted</source>
        <translation>Share authotization granted</translation>
    </message>
    <message>
        <source>share_authorization_withdrawn_host_not_allow</source>
        <translation>Share authorization withdrawn host not allow</translation>
    </message>
    <message>
        <source>share_authorization_withdrawn_admin_not_allow</source>
        <translation>Share authorization withdrawn admin not allow</translation>
    </message>
    <message>
        <source>share_authorization_withdrawn_assistant_host_not_allow</source>
        <translation>Share authorization withdrawn assistant host not allow</translation>
    </message>
    <message>
        <source>qaa</source>
        <translation>Qaa</translation>
    </message>
    <message>
        <source>enable_chat_faild</source>
        <translation>Enable chat faild</translation>
    </message>
    <message>
        <source>disable_chat_faild</source>
        <translation>Disable chat faild</translation>
    </message>
    <message>
        <source>sharing_permissions_disable</source>
        <translation>Sharingermissions disable</translation>
    </message>
    <message>
        <source>sharing_permissions_enable</source>
        <translation>Sharingermissions enable</translation>
    </message>
    <message>
        <source>conference_attendees_count_p</source>
        <translation>Conference attendees count</translation>
    </message>
    <message>
        <source>lock_conference_failed</source>
        <translation>Lock conference failed</translation>
    </message>
    <message>
        <source>unlock_conference_failed</source>
        <translation>Unlock conference failed</translation>
    </message>
    <message>
        <source>audience_forbidden</source>
        <translation>Audience forbidden</translation>
    </message>
    <message>
        <source>forbidden_audience_enter</source>
        <translation>Forbidden audience enter</translation>
    </message>
    <message>
        <source>send_message_too_long</source>
        <translation>Send message too long</translation>
    </message>
    <message>
        <source>send_message_later</source>
        <translation>Send message later</translation>
    </message>
    <message>
        <source>send_message_placeholder</source>
        <translation>Send messagelaceholder</translation>
    </message>
    <message>
        <source>send_message_is_empty</source>
        <translation>Send message is empty</translation>
    </message>
    <message>
        <source>system_message</source>
        <translation>System message</translation>
    </message>
    <message>
        <source>host_banned_send</source>
        <translation>Host banned send</translation>
    </message>
    <message>
        <source>memberlist_lock_conference</source>
        <translation>Memberlist lock conference</translation>
    </message>
    <message>
        <source>host_banned_post</source>
        <translation>Host bannedost</translation>
    </message>
    <message>
        <source>send_message_trigger</source>
        <translation>Send message trigger</translation>
    </message>
    <message>
        <source>post_qaa_later</source>
        <translation>Post qaa later</translation>
    </message>
    <message>
        <source>post_qaa_failed</source>
        <translation>Post qaa failed</translation>
    </message>
    <message>
        <source>answer</source>
        <translation>Answer</translation>
    </message>
    <message>
        <source>meeting_remove</source>
        <translation>Meeting remove</translation>
    </message>
    <message>
        <source>meeting_remove_tips</source>
        <translation>Meeting remove tips</translation>
    </message>
    <message>
        <source>meeting_remove_failed</source>
        <translation>Meeting remove failed</translation>
    </message>
    <message>
        <source>meeting_removed_already</source>
        <translation>Meeting removed already</translation>
    </message>
    <message>
        <source>no_user_open_video</source>
        <translation>No user open video</translation>
    </message>
    <message>
        <source>sync_layout_start_send</source>
        <translation>Sync layout start send</translation>
    </message>
    <message>
        <source>sync_layout_start_recv</source>
        <translation>Sync layout start recv</translation>
    </message>
    <message>
        <source>sync_layout_start_failed</source>
        <translation>Sync layout start failed</translation>
    </message>
    <message>
        <source>sync_layout_cancel_send</source>
        <translation>Sync layout cancel send</translation>
    </message>
    <message>
        <source>sync_layout_cancel_recv</source>
        <translation>Sync layout cancel recv</translation>
    </message>
    <message>
        <source>sync_layout_cancel_failed</source>
        <translation>Sync layout cancel failed</translation>
    </message>
    <message>
        <source>sync_layout_main_send</source>
        <translation>Sync layout main send</translation>
    </message>
    <message>
        <source>sync_layout_main_recv</source>
        <translation>Sync layout main recv</translation>
    </message>
    <message>
        <source>sync_layout_switch_send</source>
        <translation>Sync layout switch send</translation>
    </message>
    <message>
        <source>sync_layout_has_been_sync</source>
        <translation>Sync layout has been sync</translation>
    </message>
    <message>
        <source>sync_layout_mode_gallery</source>
        <translation>Sync layout mode gallery</translation>
    </message>
    <message>
        <source>sync_layout_mode_speech</source>
        <translation>Sync layout mode speech</translation>
    </message>
    <message>
        <source>sync_layout_mode_side_by_side</source>
        <translation>Sync layout mode side by side</translation>
    </message>
    <message>
        <source>sync_layout_mode_embed</source>
        <translation>Sync layout mode embed</translation>
    </message>
    <message>
        <source>sync_layout_mode_data_only</source>
        <translation>Sync layout mode data only</translation>
    </message>
    <message>
        <source>sync_layout_enable_title</source>
        <translation>Sync layout enable title</translation>
    </message>
    <message>
        <source>sync_layout_enable_tips</source>
        <translation>Sync layout enable tips</translation>
    </message>
    <message>
        <source>sync_layout_start_recv_p</source>
        <translation>Sync layout start recv</translation>
    </message>
    <message>
        <source>sync_layout_cancel_recv_p</source>
        <translation>Sync layout cancel recv</translation>
    </message>
    <message>
        <source>sync_layout_embed_no_picture</source>
        <translation>Sync layout embed noicture</translation>
    </message>
    <message>
        <source>sync_layout_embed_speaker_camera_off</source>
        <translation>Sync layout embed speaker camera off</translation>
    </message>
    <message>
        <source>press_esc_key_exit_full_screen</source>
        <translation>Press esc key exit full screen</translation>
    </message>
    <message>
        <source>surface_menu_only_see_him_p</source>
        <translation>Surface menu only see him</translation>
    </message>
    <message>
        <source>surface_menu_cancle_only_see_him_p</source>
        <translation>Surface menu cancle only see him</translation>
    </message>
    <message>
        <source>surface_menu_give_permission_p</source>
        <translation>Surface menu giveermission</translation>
    </message>
    <message>
        <source>surface_menu_forbid_permission_p</source>
        <translation>Surface menu forbidermission</translation>
    </message>
    <message>
        <source>surface_menu_set_as_speaker_p</source>
        <translation>Surface menu set as speaker</translation>
    </message>
    <message>
        <source>surface_menu_select_as_speaker_p</source>
        <translation>Surface menu select as speaker</translation>
    </message>
    <message>
        <source>current_using_back_camera</source>
        <translation>Current using back camera</translation>
    </message>
    <message>
        <source>current_using_front_camera</source>
        <translation>Current using front camera</translation>
    </message>
    <message>
        <source>interactive_video</source>
        <translation>Interactive video</translation>
    </message>
    <message>
        <source>switch_camera</source>
        <translation>Switch camera</translation>
    </message>
    <message>
        <source>video_area</source>
        <translation>Video area</translation>
    </message>
    <message>
        <source>back_to_video_mode</source>
        <translation>Back to video mode</translation>
    </message>
    <message>
        <source>go_to_share_mode</source>
        <translation>Go to share mode</translation>
    </message>
    <message>
        <source>front_camera</source>
        <translation>Front camera</translation>
    </message>
    <message>
        <source>back_camera</source>
        <translation>Back camera</translation>
    </message>
    <message>
        <source>audio_only</source>
        <translation>Audio only</translation>
    </message>
    <message>
        <source>video_empty_tips</source>
        <translation>Video empty tips</translation>
    </message>
    <message>
        <source>audio_only_page_title</source>
        <translation>Audio onlyage title</translation>
    </message>
    <message>
        <source>videoseats_empty</source>
        <translation>Videoseats empty</translation>
    </message>
    <message>
        <source>videoseats_empty_more</source>
        <translation>Videoseats empty more</translation>
    </message>
    <message>
        <source>audio_only_page_description</source>
        <translation>Audio onlyage description</translation>
    </message>
    <message>
        <source>audio_only_page_turn_off_title</source>
        <translation>Audio onlyage turn off title</translation>
    </message>
    <message>
        <source>audio_only_turn_on_tips</source>
        <translation>Audio only turn on tips</translation>
    </message>
    <message>
        <source>audio_only_turn_on_failed</source>
        <translation>Audio only turn on failed</translation>
    </message>
    <message>
        <source>audio_only_tag_fluency</source>
        <translation>Audio only tag fluency</translation>
    </message>
    <message>
        <source>audio_only_tag_traffic</source>
        <translation>Audio only tag traffic</translation>
    </message>
    <message>
        <source>audio_only_switch_title</source>
        <translation>Audio only switch title</translation>
    </message>
    <message>
        <source>audio_only_switch_tips</source>
        <translation>Audio only switch tips</translation>
    </message>
    <message>
        <source>audio_only_switch_cancel</source>
        <translation>Audio only switch cancel</translation>
    </message>
    <message>
        <source>audio_only_switch_confirm</source>
        <translation>Audio only switch confirm</translation>
    </message>
    <message>
        <source>audio_only_turn_off_tips</source>
        <translation>Audio only turn off tips</translation>
    </message>
    <message>
        <source>audio_only_turn_off_failed</source>
        <translation>Audio only turn off failed</translation>
    </message>
    <message>
        <source>network_local_bad</source>
        <translation>Network local bad</translation>
    </message>
    <message>
        <source>network_remote_bad</source>
        <translation>Network remote bad</translation>
    </message>
    <message>
        <source>camera_preview_error</source>
        <translation>Camerareview error</translation>
    </message>
    <message>
        <source>close_camera</source>
        <translation>Close camera</translation>
    </message>
    <message>
        <source>only_preview</source>
        <translation>Onlyreview</translation>
    </message>
    <message>
        <source>network_quality_bad_only_audio</source>
        <translation>Network quality bad only audio</translation>
    </message>
    <message>
        <source>screen_sharing_privacy_title</source>
        <translation>Screen sharingrivacy title</translation>
    </message>
    <message>
        <source>window_sharing_privacy_title</source>
        <translation>Window sharingrivacy title</translation>
    </message>
    <message>
        <source>screen_sharing_privacy_tip_mac_p</source>
        <translation>Screen sharingrivacy tip mac</translation>
    </message>
    <message>
        <source>window_cover_tip</source>
        <translation>Window cover tip</translation>
    </message>
    <message>
        <source>window_sharing_privacy_tip_mac_p</source>
        <translation>Window sharingrivacy tip mac</translation>
    </message>
    <message>
        <source>file_closed_multi_share_module_text</source>
        <translation>File closed multi share module text</translation>
    </message>
    <message>
        <source>share_srceen_need_show_normal_p</source>
        <translation>Share srceen need show normal</translation>
    </message>
    <message>
        <source>share_computer_voice</source>
        <translation>Share computer voice</translation>
    </message>
    <message>
        <source>file_open_warning_free_space_limit</source>
        <translation>File open warning free space limit</translation>
    </message>
    <message>
        <source>share_computer_voice_info</source>
        <translation>Share computer voice info</translation>
    </message>
    <message>
        <source>starting_share</source>
        <translation>Starting share</translation>
    </message>
    <message>
        <source>start_share_failed</source>
        <translation>Start share failed</translation>
    </message>
    <message>
        <source>ending_share</source>
        <translation>Ending share</translation>
    </message>
    <message>
        <source>end_share_failed</source>
        <translation>End share failed</translation>
    </message>
    <message>
        <source>make_sure_to_end_sharing</source>
        <translation>Make sure to end sharing</translation>
    </message>
    <message>
        <source>open_blank_count_exceed_limit_p</source>
        <translation>Open blank count exceed limit</translation>
    </message>
    <message>
        <source>is_sharing_module</source>
        <translation>Is sharing module</translation>
    </message>
    <message>
        <source>guide_begin_sharing</source>
        <translation>Guide begin sharing</translation>
    </message>
    <message>
        <source>waiting_for_sharing</source>
        <translation>Waiting for sharing</translation>
    </message>
    <message>
        <source>await_host_to_come</source>
        <translation>Await host to come</translation>
    </message>
    <message>
        <source>sharing_media_file_now</source>
        <translation>Sharing media file now</translation>
    </message>
    <message>
        <source>open_media_file</source>
        <translation>Open media file</translation>
    </message>
    <message>
        <source>media_play_beyond_limit</source>
        <translation>Medialay beyond limit</translation>
    </message>
    <message>
        <source>end_current_media_play_and_begin_new_on</source>
        <translation>End current medialay and begin new on</translation>
    </message>
    <message>
        <source>media_play_file_error</source>
        <translation>Medialay file error</translation>
    </message>
    <message>
        <source>media_play_path_error</source>
        <translation>Medialayath error</translation>
    </message>
    <message>
        <source>media_play_codec_error</source>
        <translation>Medialay codec error</translation>
    </message>
    <message>
        <source>media_play_stream_not_supported</source>
        <translation>Medialay stream not supported</translation>
    </message>
    <message>
        <source>media_play_demux_error</source>
        <translation>Medialay demux error</translation>
    </message>
    <message>
        <source>media_play_failed</source>
        <translation>Medialay failed</translation>
    </message>
    <message>
        <source>stopped_by_remote</source>
        <translation>Stopped by remote</translation>
    </message>
    <message>
        <source>sharing_is_paused</source>
        <translation>Sharing isaused</translation>
    </message>
    <message>
        <source>sharing_media_file</source>
        <translation>Sharing media file</translation>
    </message>
    <message>
        <source>share_desk_av_unsupported</source>
        <translation>Share desk av unsupported</translation>
    </message>
    <message>
        <source>start_share_screen</source>
        <translation>Start share screen</translation>
    </message>
    <message>
        <source>end_share_screen</source>
        <translation>End share screen</translation>
    </message>
    <message>
        <source>sharing_screen</source>
        <translation>Sharing screen</translation>
    </message>
    <message>
        <source>share_screen_av_unsupported</source>
        <translation>Share screen av unsupported</translation>
    </message>
    <message>
        <source>operator_failure</source>
        <translation>Operator failure</translation>
    </message>
    <message>
        <source>screen_sharing_interpreted</source>
        <translation>Screen sharing interpreted</translation>
    </message>
    <message>
        <source>screen_sharing_failure</source>
        <translation>Screen sharing failure</translation>
    </message>
    <message>
        <source>expand_all</source>
        <translation>Expand all</translation>
    </message>
    <message>
        <source>only_look_self</source>
        <translation>Only look self</translation>
    </message>
    <message>
        <source>someone_sharing_screen</source>
        <translation>Someone sharing screen</translation>
    </message>
    <message>
        <source>waiting_to_share_screen_p</source>
        <translation>Waiting to share screen</translation>
    </message>
    <message>
        <source>make_sure_to_return_to_video_communication</source>
        <translation>Make sure to return to video communication</translation>
    </message>
    <message>
        <source>screen_share_has_been_exited_p</source>
        <translation>Screen share has been exited</translation>
    </message>
    <message>
        <source>end_current_media_play_for_sharing_screen</source>
        <translation>End current medialay for sharing screen</translation>
    </message>
    <message>
        <source>make_sure_to_end_other_screen_sharing_p</source>
        <translation>Make sure to end other screen sharing</translation>
    </message>
    <message>
        <source>ending_sharing_current_module</source>
        <translation>Ending sharing current module</translation>
    </message>
    <message>
        <source>end_sharing_current_module_failure</source>
        <translation>End sharing current module failure</translation>
    </message>
    <message>
        <source>you_have_ended_sharing_module</source>
        <translation>You have ended sharing module</translation>
    </message>
    <message>
        <source>current_sharing_media_file_p</source>
        <translation>Current sharing media file</translation>
    </message>
    <message>
        <source>screen_share_failure_error_code_p</source>
        <translation>Screen share failure error code</translation>
    </message>
    <message>
        <source>monitor_is_disconnected</source>
        <translation>Monitor is disconnected</translation>
    </message>
    <message>
        <source>external_monitor_is_disconnected</source>
        <translation>External monitor is disconnected</translation>
    </message>
    <message>
        <source>screen_resolution_changed</source>
        <translation>Screen resolution changed</translation>
    </message>
    <message>
        <source>screen_sharing_endup_by_others</source>
        <translation>Screen sharing endup by others</translation>
    </message>
    <message>
        <source>pending_stop_screen_share</source>
        <translation>Pending stop screen share</translation>
    </message>
    <message>
        <source>begin_sharing</source>
        <translation>Begin sharing</translation>
    </message>
    <message>
        <source>your_share_window_is_close_title</source>
        <translation>Your share window is close title</translation>
    </message>
    <message>
        <source>your_share_window_is_close</source>
        <translation>Your share window is close</translation>
    </message>
    <message>
        <source>share_window_is_minimized_title</source>
        <translation>Share window is minimized title</translation>
    </message>
    <message>
        <source>share_window_is_minimized</source>
        <translation>Share window is minimized</translation>
    </message>
    <message>
        <source>share_window_cover</source>
        <translation>Share window cover</translation>
    </message>
    <message>
        <source>make_sure_to_end_screen_sharing</source>
        <translation>Make sure to end screen sharing</translation>
    </message>
    <message>
        <source>start_screen_sharing_now</source>
        <translation>Start screen sharing now</translation>
    </message>
    <message>
        <source>screen_sharing_tool_begin</source>
        <translation>Screen sharing tool begin</translation>
    </message>
    <message>
        <source>thumbnail_regionshare</source>
        <translation>Thumbnail regionshare</translation>
    </message>
    <message>
        <source>screen_sharing_failure_region_invalid</source>
        <translation>Screen sharing failure region invalid</translation>
    </message>
    <message>
        <source>stop_screen_share</source>
        <translation>Stop screen share</translation>
    </message>
    <message>
        <source>tip_thumbnail_notexist</source>
        <translation>Tip thumbnail notexist</translation>
    </message>
    <message>
        <source>share_unstarted</source>
        <translation>Share unstarted</translation>
    </message>
    <message>
        <source>share_opened_file</source>
        <translation>Share opened file</translation>
    </message>
    <message>
        <source>end_share_opened_file</source>
        <translation>End share opened file</translation>
    </message>
    <message>
        <source>play_pause</source>
        <translation>Playause</translation>
    </message>
    <message>
        <source>play_fast_forward</source>
        <translation>Play fast forward</translation>
    </message>
    <message>
        <source>play_rewind</source>
        <translation>Play rewind</translation>
    </message>
    <message>
        <source>await_me_to_share</source>
        <translation>Await me to share</translation>
    </message>
    <message>
        <source>current_page_placeholder</source>
        <translation>Currentagelaceholder</translation>
    </message>
    <message>
        <source>exit_fullscreen</source>
        <translation>Exit fullscreen</translation>
    </message>
    <message>
        <source>file_load_failed</source>
        <translation>File load failed</translation>
    </message>
    <message>
        <source>file_opened</source>
        <translation>File opened</translation>
    </message>
    <message>
        <source>finish_share</source>
        <translation>Finish share</translation>
    </message>
    <message>
        <source>fullscreen</source>
        <translation>Fullscreen</translation>
    </message>
    <message>
        <source>interactive_demonstration</source>
        <translation>Interactive demonstration</translation>
    </message>
    <message>
        <source>media_await_playing</source>
        <translation>Media awaitlaying</translation>
    </message>
    <message>
        <source>media_pausing</source>
        <translation>Mediaausing</translation>
    </message>
    <message>
        <source>module_data_fetch_failed</source>
        <translation>Module data fetch failed</translation>
    </message>
    <message>
        <source>module_load_failed</source>
        <translation>Module load failed</translation>
    </message>
    <message>
        <source>module_reload</source>
        <translation>Module reload</translation>
    </message>
    <message>
        <source>screen</source>
        <translation>Screen</translation>
    </message>
    <message>
        <source>share_await</source>
        <translation>Share await</translation>
    </message>
    <message>
        <source>share_screen_back_placeholder</source>
        <translation>Share screen backlaceholder</translation>
    </message>
    <message>
        <source>share_screen_by_myself</source>
        <translation>Share screen by myself</translation>
    </message>
    <message>
        <source>share_screen_by_other</source>
        <translation>Share screen by other</translation>
    </message>
    <message>
        <source>share_screen_ended</source>
        <translation>Share screen ended</translation>
    </message>
    <message>
        <source>share_screen_finish</source>
        <translation>Share screen finish</translation>
    </message>
    <message>
        <source>share_screen_finished_by_other</source>
        <translation>Share screen finished by other</translation>
    </message>
    <message>
        <source>share_screen_placeholder</source>
        <translation>Share screenlaceholder</translation>
    </message>
    <message>
        <source>share_screen_started</source>
        <translation>Share screen started</translation>
    </message>
    <message>
        <source>share_start</source>
        <translation>Share start</translation>
    </message>
    <message>
        <source>share_unauthorized</source>
        <translation>Share unauthorized</translation>
    </message>
    <message>
        <source>turn_page_failed</source>
        <translation>Turnage failed</translation>
    </message>
    <message>
        <source>whiteboard</source>
        <translation>Whiteboard</translation>
    </message>
    <message>
        <source>whiteboard_cooperation</source>
        <translation>Whiteboard cooperation</translation>
    </message>
    <message>
        <source>whiteboard_create_failed</source>
        <translation>Whiteboard create failed</translation>
    </message>
    <message>
        <source>whiteboard_create_module_failed</source>
        <translation>Whiteboard create module failed</translation>
    </message>
    <message>
        <source>whiteboard_fetch_data_failed</source>
        <translation>Whiteboard fetch data failed</translation>
    </message>
    <message>
        <source>file_opened_video_empty_tips</source>
        <translation>File opened video empty tips</translation>
    </message>
    <message>
        <source>file_opened_count_tips</source>
        <translation>File opened count tips</translation>
    </message>
    <message>
        <source>file_opened_count_tips_p</source>
        <translation>File opened count tips</translation>
    </message>
    <message>
        <source>file_opened_finish_tips</source>
        <translation>File opened finish tips</translation>
    </message>
    <message>
        <source>file_closed_share_module_title</source>
        <translation>File closed share module title</translation>
    </message>
    <message>
        <source>file_closed_share_module_text</source>
        <translation>File closed share module text</translation>
    </message>
    <message>
        <source>file_closed_share_module_by_myself_tips</source>
        <translation>File closed share module by myself tips</translation>
    </message>
    <message>
        <source>make_sure_to_end_sharing_current_module</source>
        <translation>Make sure to end sharing current module</translation>
    </message>
    <message>
        <source>file_closed_share_module_by_other_tips</source>
        <translation>File closed share module by other tips</translation>
    </message>
    <message>
        <source>sb_have_ended_sharing_module</source>
        <translation>Sb have ended sharing module</translation>
    </message>
    <message>
        <source>file_opened_whiteboard_count_limit_warning</source>
        <translation>File opened whiteboard count limit warning</translation>
    </message>
    <message>
        <source>file_opened_whiteboard_count_limit_warning_p</source>
        <translation>File opened whiteboard count limit warning</translation>
    </message>
    <message>
        <source>file_opened_count_limit_warning</source>
        <translation>File opened count limit warning</translation>
    </message>
    <message>
        <source>file_opened_count_limit_warning_p</source>
        <translation>File opened count limit warning</translation>
    </message>
    <message>
        <source>file_opened_by_other_tips</source>
        <translation>File opened by other tips</translation>
    </message>
    <message>
        <source>file_opened_empty_text</source>
        <translation>File opened empty text</translation>
    </message>
    <message>
        <source>file_opened_other_share_screen_tips</source>
        <translation>File opened other share screen tips</translation>
    </message>
    <message>
        <source>back_to_video_mode_altert_title</source>
        <translation>Back to video mode altert title</translation>
    </message>
    <message>
        <source>back_to_video_mode_altert_text</source>
        <translation>Back to video mode altert text</translation>
    </message>
    <message>
        <source>back_to_video_mode_from_screen_altert_title</source>
        <translation>Back to video mode from screen altert title</translation>
    </message>
    <message>
        <source>back_to_video_mode_from_screen_altert_text</source>
        <translation>Back to video mode from screen altert text</translation>
    </message>
    <message>
        <source>back_to_video_mode_from_screen_altert_text_self</source>
        <translation>Back to video mode from screen altert text self</translation>
    </message>
    <message>
        <source>meetingRoom_no_permission_tips</source>
        <translation>Meetingroom noermission tips</translation>
    </message>
    <message>
        <source>share_screen_version_too_low</source>
        <translation>Share screen version too low</translation>
    </message>
    <message>
        <source>share_screen_device_not_support</source>
        <translation>Share screen device not support</translation>
    </message>
    <message>
        <source>share_screen_ended_button_text</source>
        <translation>Share screen ended button text</translation>
    </message>
    <message>
        <source>share_screen_sharing_share_other_title</source>
        <translation>Share screen sharing share other title</translation>
    </message>
    <message>
        <source>share_screen_sharing_share_other_tips</source>
        <translation>Share screen sharing share other tips</translation>
    </message>
    <message>
        <source>share_screen_ended_tips</source>
        <translation>Share screen ended tips</translation>
    </message>
    <message>
        <source>share_screen_ended_others_tips</source>
        <translation>Share screen ended others tips</translation>
    </message>
    <message>
        <source>share_screen_share_in_tips</source>
        <translation>Share screen share in tips</translation>
    </message>
    <message>
        <source>share_screen_resume_permission_tips</source>
        <translation>Share screen resumeermission tips</translation>
    </message>
    <message>
        <source>share_screen_other_sharing_tips</source>
        <translation>Share screen other sharing tips</translation>
    </message>
    <message>
        <source>share_screen_end_sharing_title</source>
        <translation>Share screen end sharing title</translation>
    </message>
    <message>
        <source>share_screen_end_sharing_tips</source>
        <translation>Share screen end sharing tips</translation>
    </message>
    <message>
        <source>share_screen_other_end_sharing_tips</source>
        <translation>Share screen other end sharing tips</translation>
    </message>
    <message>
        <source>share_screen_back_video_tips</source>
        <translation>Share screen back video tips</translation>
    </message>
    <message>
        <source>share_screen_waiting_text</source>
        <translation>Share screen waiting text</translation>
    </message>
    <message>
        <source>share_screen_sharing_by_myself_tips</source>
        <translation>Share screen sharing by myself tips</translation>
    </message>
    <message>
        <source>support_file_type</source>
        <translation>Support file type</translation>
    </message>
    <message>
        <source>share_screen_end_self_sharing_tips</source>
        <translation>Share screen end self sharing tips</translation>
    </message>
    <message>
        <source>screen_share_title</source>
        <translation>Screen share title</translation>
    </message>
    <message>
        <source>whiteboard_name</source>
        <translation>Whiteboard name</translation>
    </message>
    <message>
        <source>media_play</source>
        <translation>Medialay</translation>
    </message>
    <message>
        <source>volume_adjust</source>
        <translation>Volume adjust</translation>
    </message>
    <message>
        <source>canvas_selection</source>
        <translation>Canvas selection</translation>
    </message>
    <message>
        <source>toolbar_media_file</source>
        <translation>Toolbar media file</translation>
    </message>
    <message>
        <source>make_sure_to_end_sharing_2_p</source>
        <translation>Make sure to end sharing 2</translation>
    </message>
    <message>
        <source>unfold_view_all_p</source>
        <translation>Unfold view all</translation>
    </message>
    <message>
        <source>media_waiting_text</source>
        <translation>Media waiting text</translation>
    </message>
    <message>
        <source>media_waiting_text_p</source>
        <translation>Media waiting text</translation>
    </message>
    <message>
        <source>close_whiteboard_tip</source>
        <translation>Close whiteboard tip</translation>
    </message>
    <message>
        <source>close_media_tip</source>
        <translation>Close media tip</translation>
    </message>
    <message>
        <source>close_screen_share_tip</source>
        <translation>Close screen share tip</translation>
    </message>
    <message>
        <source>close_file_tip</source>
        <translation>Close file tip</translation>
    </message>
    <message>
        <source>sharing_media_to_share_screen</source>
        <translation>Sharing media to share screen</translation>
    </message>
    <message>
        <source>file_cell_tips_transcoding</source>
        <translation>File cell tips transcoding</translation>
    </message>
    <message>
        <source>fill_cell_tips_transcode_fail</source>
        <translation>Fill cell tips transcode fail</translation>
    </message>
    <message>
        <source>file_cell_tips_transcode_fail_click_retry</source>
        <translation>File cell tips transcode fail click retry</translation>
    </message>
    <message>
        <source>file_my_cloud_disk</source>
        <translation>File my cloud disk</translation>
    </message>
    <message>
        <source>file_enterprise_cloud_disk</source>
        <translation>File enterprise cloud disk</translation>
    </message>
    <message>
        <source>file_time_today</source>
        <translation>File time today</translation>
    </message>
    <message>
        <source>file_time_yestoday</source>
        <translation>File time yestoday</translation>
    </message>
    <message>
        <source>file_support_types</source>
        <translation>File support types</translation>
    </message>
    <message>
        <source>file_cache</source>
        <translation>File cache</translation>
    </message>
    <message>
        <source>file_save_as</source>
        <translation>File save as</translation>
    </message>
    <message>
        <source>file_save_as_succeeded</source>
        <translation>File save as succeeded</translation>
    </message>
    <message>
        <source>file_save_as_failed</source>
        <translation>File save as failed</translation>
    </message>
    <message>
        <source>file_cancel_upload_alert_msg</source>
        <translation>File cancel upload alert msg</translation>
    </message>
    <message>
        <source>file_cancel_upload_confirm</source>
        <translation>File cancel upload confirm</translation>
    </message>
    <message>
        <source>file_cancel_upload_cancel</source>
        <translation>File cancel upload cancel</translation>
    </message>
    <message>
        <source>file_cancel_upload_exit_room_alert_msg</source>
        <translation>File cancel upload exit room alert msg</translation>
    </message>
    <message>
        <source>file_cancel_upload_leave_room_alert_msg</source>
        <translation>File cancel upload leave room alert msg</translation>
    </message>
    <message>
        <source>file_cancel_upload_end_room_alert_msg</source>
        <translation>File cancel upload end room alert msg</translation>
    </message>
    <message>
        <source>file_open_failed_redownload</source>
        <translation>File open failed redownload</translation>
    </message>
    <message>
        <source>file_upload_failed</source>
        <translation>File upload failed</translation>
    </message>
    <message>
        <source>file_delete_alert_title</source>
        <translation>File delete alert title</translation>
    </message>
    <message>
        <source>file_delete_my_file_alert_msg</source>
        <translation>File delete my file alert msg</translation>
    </message>
    <message>
        <source>file_delete_company_file_alert_msg</source>
        <translation>File delete company file alert msg</translation>
    </message>
    <message>
        <source>file_deleting</source>
        <translation>File deleting</translation>
    </message>
    <message>
        <source>file_delete_succeeded</source>
        <translation>File delete succeeded</translation>
    </message>
    <message>
        <source>file_delete_failed</source>
        <translation>File delete failed</translation>
    </message>
    <message>
        <source>file_select_count</source>
        <translation>File select count</translation>
    </message>
    <message>
        <source>file_select_count_p</source>
        <translation>File select count</translation>
    </message>
    <message>
        <source>file_select_all</source>
        <translation>File select all</translation>
    </message>
    <message>
        <source>file_deselect_all</source>
        <translation>File deselect all</translation>
    </message>
    <message>
        <source>file_cell_tips_uploading</source>
        <translation>File cell tips uploading</translation>
    </message>
    <message>
        <source>file_cell_tips_upload_success</source>
        <translation>File cell tips upload success</translation>
    </message>
    <message>
        <source>file_cell_tips_upload_fail</source>
        <translation>File cell tips upload fail</translation>
    </message>
    <message>
        <source>file_cell_tips_upload_fail_click_retry</source>
        <translation>File cell tips upload fail click retry</translation>
    </message>
    <message>
        <source>file_cell_tips_caching</source>
        <translation>File cell tips caching</translation>
    </message>
    <message>
        <source>file_cell_tips_cache_failed</source>
        <translation>File cell tips cache failed</translation>
    </message>
    <message>
        <source>file_cell_tips_cache_failed_deleted</source>
        <translation>File cell tips cache failed deleted</translation>
    </message>
    <message>
        <source>file_cell_tips_open_failed_deleted</source>
        <translation>File cell tips open failed deleted</translation>
    </message>
    <message>
        <source>file_open_folder</source>
        <translation>File open folder</translation>
    </message>
    <message>
        <source>file_btn_folder_create</source>
        <translation>File btn folder create</translation>
    </message>
    <message>
        <source>file_folder_create_prefix</source>
        <translation>File folder createrefix</translation>
    </message>
    <message>
        <source>file_move_to</source>
        <translation>File move to</translation>
    </message>
    <message>
        <source>file_folder_create_left_brackets</source>
        <translation>File folder create left brackets</translation>
    </message>
    <message>
        <source>file_folder_create_right_brackets</source>
        <translation>File folder create right brackets</translation>
    </message>
    <message>
        <source>file_tips_rename_success</source>
        <translation>File tips rename success</translation>
    </message>
    <message>
        <source>file_tips_rename_failed</source>
        <translation>File tips rename failed</translation>
    </message>
    <message>
        <source>file_tips_folder_create_success</source>
        <translation>File tips folder create success</translation>
    </message>
    <message>
        <source>file_tips_folder_create_failed</source>
        <translation>File tips folder create failed</translation>
    </message>
    <message>
        <source>file_open</source>
        <translation>File open</translation>
    </message>
    <message>
        <source>file_rename</source>
        <translation>File rename</translation>
    </message>
    <message>
        <source>file_remove</source>
        <translation>File remove</translation>
    </message>
    <message>
        <source>file_move_to_target_select</source>
        <translation>File move to target select</translation>
    </message>
    <message>
        <source>file_move_to_failed</source>
        <translation>File move to failed</translation>
    </message>
    <message>
        <source>file_move_to_success</source>
        <translation>File move to success</translation>
    </message>
    <message>
        <source>file_extension</source>
        <translation>File extension</translation>
    </message>
    <message>
        <source>file_extension_p</source>
        <translation>File extension</translation>
    </message>
    <message>
        <source>file_extension_title</source>
        <translation>File extension title</translation>
    </message>
    <message>
        <source>file_upload_files</source>
        <translation>File upload files</translation>
    </message>
    <message>
        <source>file_upload_folders</source>
        <translation>File upload folders</translation>
    </message>
    <message>
        <source>file_upload_exceed_limit_count</source>
        <translation>File upload exceed limit count</translation>
    </message>
    <message>
        <source>today</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>yesterday</source>
        <translation>Yesterday</translation>
    </message>
    <message>
        <source>file_tips_refresh_succeeded</source>
        <translation>File tips refresh succeeded</translation>
    </message>
    <message>
        <source>file_tips_refresh_failed</source>
        <translation>File tips refresh failed</translation>
    </message>
    <message>
        <source>file_tips_refresh_refreshing</source>
        <translation>File tips refresh refreshing</translation>
    </message>
    <message>
        <source>file_tips_folder_cannot_modify_uploading</source>
        <translation>File tips folder cannot modify uploading</translation>
    </message>
    <message>
        <source>file_tips_folder_cannot_modify_uploadFailed</source>
        <translation>File tips folder cannot modify uploadfailed</translation>
    </message>
    <message>
        <source>file_upload_failed_sheet_limit</source>
        <translation>File upload failed sheet limit</translation>
    </message>
    <message>
        <source>file_upload_failed_file_encrypt</source>
        <translation>File upload failed file encrypt</translation>
    </message>
    <message>
        <source>file_upload_failed_file_limit</source>
        <translation>File upload failed file limit</translation>
    </message>
    <message>
        <source>file_upload_failed_txt_limit</source>
        <translation>File upload failed txt limit</translation>
    </message>
    <message>
        <source>file_header_name</source>
        <translation>File header name</translation>
    </message>
    <message>
        <source>file_header_size</source>
        <translation>File header size</translation>
    </message>
    <message>
        <source>file_header_modification_time</source>
        <translation>File header modification time</translation>
    </message>
    <message>
        <source>file_password_protection</source>
        <translation>Fileasswordrotection</translation>
    </message>
    <message>
        <source>file_txt_size_limit</source>
        <translation>File txt size limit</translation>
    </message>
    <message>
        <source>file_excel_sheet_limit</source>
        <translation>File excel sheet limit</translation>
    </message>
    <message>
        <source>file_excel_size_limit</source>
        <translation>File excel size limit</translation>
    </message>
    <message>
        <source>uploading_file</source>
        <translation>Uploading file</translation>
    </message>
    <message>
        <source>file_existed</source>
        <translation>File existed</translation>
    </message>
    <message>
        <source>upload_file_format_unsupported</source>
        <translation>Upload file format unsupported</translation>
    </message>
    <message>
        <source>upload_file_failed</source>
        <translation>Upload file failed</translation>
    </message>
    <message>
        <source>delete_file_alert_title</source>
        <translation>Delete file alert title</translation>
    </message>
    <message>
        <source>delete_file_alert_tips</source>
        <translation>Delete file alert tips</translation>
    </message>
    <message>
        <source>deleting_file</source>
        <translation>Deleting file</translation>
    </message>
    <message>
        <source>delete_file_succeeded</source>
        <translation>Delete file succeeded</translation>
    </message>
    <message>
        <source>delete_file_failed</source>
        <translation>Delete file failed</translation>
    </message>
    <message>
        <source>secondary_confirmation_delete_files_p</source>
        <translation>Secondary confirmation delete files</translation>
    </message>
    <message>
        <source>secondary_confirmation_delete_file_p</source>
        <translation>Secondary confirmation delete file</translation>
    </message>
    <message>
        <source>opening_file</source>
        <translation>Opening file</translation>
    </message>
    <message>
        <source>open_file_failed</source>
        <translation>Open file failed</translation>
    </message>
    <message>
        <source>total_file</source>
        <translation>Total file</translation>
    </message>
    <message>
        <source>right_button_upload_file</source>
        <translation>Right button upload file</translation>
    </message>
    <message>
        <source>delete_chosen_files</source>
        <translation>Delete chosen files</translation>
    </message>
    <message>
        <source>share_file</source>
        <translation>Share file</translation>
    </message>
    <message>
        <source>delete_file</source>
        <translation>Delete file</translation>
    </message>
    <message>
        <source>cancel_upload_file</source>
        <translation>Cancel upload file</translation>
    </message>
    <message>
        <source>confirm_to_close_file_title</source>
        <translation>Confirm to close file title</translation>
    </message>
    <message>
        <source>confirm_to_close_file_tips</source>
        <translation>Confirm to close file tips</translation>
    </message>
    <message>
        <source>confirm_to_delete_file_title</source>
        <translation>Confirm to delete file title</translation>
    </message>
    <message>
        <source>confirm_to_delete_file_tips</source>
        <translation>Confirm to delete file tips</translation>
    </message>
    <message>
        <source>download_file_failed</source>
        <translation>Download file failed</translation>
    </message>
    <message>
        <source>file_close_description</source>
        <translation>File close description</translation>
    </message>
    <message>
        <source>file_closing</source>
        <translation>File closing</translation>
    </message>
    <message>
        <source>file_delete</source>
        <translation>File delete</translation>
    </message>
    <message>
        <source>file_delete_description</source>
        <translation>File delete description</translation>
    </message>
    <message>
        <source>file_format_unsupported</source>
        <translation>File format unsupported</translation>
    </message>
    <message>
        <source>file_get_data_failed</source>
        <translation>File get data failed</translation>
    </message>
    <message>
        <source>file_get_failed</source>
        <translation>File get failed</translation>
    </message>
    <message>
        <source>file_loading</source>
        <translation>File loading</translation>
    </message>
    <message>
        <source>file_not_existed</source>
        <translation>File not existed</translation>
    </message>
    <message>
        <source>file_open_failed</source>
        <translation>File open failed</translation>
    </message>
    <message>
        <source>file_open_failed_p</source>
        <translation>File open failed</translation>
    </message>
    <message>
        <source>file_open_failed_error</source>
        <translation>File open failed error</translation>
    </message>
    <message>
        <source>file_open_unauthorized</source>
        <translation>File open unauthorized</translation>
    </message>
    <message>
        <source>file_unknown_name</source>
        <translation>File unknown name</translation>
    </message>
    <message>
        <source>file_upload_exceed_limit_size</source>
        <translation>File upload exceed limit size</translation>
    </message>
    <message>
        <source>file_upload_failed_icloud_unauthorized</source>
        <translation>File upload failed icloud unauthorized</translation>
    </message>
    <message>
        <source>file_uploading</source>
        <translation>File uploading</translation>
    </message>
    <message>
        <source>my_file</source>
        <translation>My file</translation>
    </message>
    <message>
        <source>open_folder_failed</source>
        <translation>Open folder failed</translation>
    </message>
    <message>
        <source>opened_file</source>
        <translation>Opened file</translation>
    </message>
    <message>
        <source>request_authorization_album</source>
        <translation>Request authorization album</translation>
    </message>
    <message>
        <source>shared_folder</source>
        <translation>Shared folder</translation>
    </message>
    <message>
        <source>upload_file</source>
        <translation>Upload file</translation>
    </message>
    <message>
        <source>upload_file_dir_error</source>
        <translation>Upload file dir error</translation>
    </message>
    <message>
        <source>upload_file_exceed_max_size</source>
        <translation>Upload file exceed max size</translation>
    </message>
    <message>
        <source>upload_file_failed_no_access</source>
        <translation>Upload file failed no access</translation>
    </message>
    <message>
        <source>upload_picture</source>
        <translation>Uploadicture</translation>
    </message>
    <message>
        <source>doc_not_authorized</source>
        <translation>Doc not authorized</translation>
    </message>
    <message>
        <source>upload_file_request_access</source>
        <translation>Upload file request access</translation>
    </message>
    <message>
        <source>file_sharing</source>
        <translation>File sharing</translation>
    </message>
    <message>
        <source>file_company_empty</source>
        <translation>File company empty</translation>
    </message>
    <message>
        <source>file_my_file_empty</source>
        <translation>File my file empty</translation>
    </message>
    <message>
        <source>word_file</source>
        <translation>Word file</translation>
    </message>
    <message>
        <source>ppt_file</source>
        <translation>Ppt file</translation>
    </message>
    <message>
        <source>pdf_file</source>
        <translation>Pdf file</translation>
    </message>
    <message>
        <source>image_file</source>
        <translation>Image file</translation>
    </message>
    <message>
        <source>excel_file</source>
        <translation>Excel file</translation>
    </message>
    <message>
        <source>txt_file</source>
        <translation>Txt file</translation>
    </message>
    <message>
        <source>record_open_folder_when_finished</source>
        <translation>Record open folder when finished</translation>
    </message>
    <message>
        <source>system_settings_video_beauty</source>
        <translation>System settings video beauty</translation>
    </message>
    <message>
        <source>video_beauty_description</source>
        <translation>Video beauty description</translation>
    </message>
    <message>
        <source>video_beauty_init_failed</source>
        <translation>Video beauty init failed</translation>
    </message>
    <message>
        <source>settings_lang_switch_japanese</source>
        <translation>Settings lang switch japanese</translation>
    </message>
    <message>
        <source>settings_lang_switch_korean</source>
        <translation>Settings lang switch korean</translation>
    </message>
    <message>
        <source>settings_lang_switch_transcn</source>
        <translation>Settings lang switch transcn</translation>
    </message>
    <message>
        <source>join_meet_setting</source>
        <translation>Join meet setting</translation>
    </message>
    <message>
        <source>log_uploading</source>
        <translation>Log uploading</translation>
    </message>
    <message>
        <source>log_upload_success</source>
        <translation>Log upload success</translation>
    </message>
    <message>
        <source>log_upload_fail</source>
        <translation>Log upload fail</translation>
    </message>
    <message>
        <source>log_upload_fail_p</source>
        <translation>Log upload fail</translation>
    </message>
    <message>
        <source>settings_lang_switch_title</source>
        <translation>Settings lang switch title</translation>
    </message>
    <message>
        <source>settings_lang_switch_chinese</source>
        <translation>Settings lang switch chinese</translation>
    </message>
    <message>
        <source>settings_lang_switch_english</source>
        <translation>Settings lang switch english</translation>
    </message>
    <message>
        <source>settings_lang_switch_dlg_title</source>
        <translation>Settings lang switch dlg title</translation>
    </message>
    <message>
        <source>settings_lang_switch_dlg_tip</source>
        <translation>Settings lang switch dlg tip</translation>
    </message>
    <message>
        <source>account_security_settings</source>
        <translation>Account security settings</translation>
    </message>
    <message>
        <source>device_manage_title</source>
        <translation>Device manage title</translation>
    </message>
    <message>
        <source>device_manage_tip_p</source>
        <translation>Device manage tip</translation>
    </message>
    <message>
        <source>device_manage_local_machine</source>
        <translation>Device manage local machine</translation>
    </message>
    <message>
        <source>device_manage_already_login</source>
        <translation>Device manage already login</translation>
    </message>
    <message>
        <source>device_manage_offline</source>
        <translation>Device manage offline</translation>
    </message>
    <message>
        <source>device_manager_force_offline</source>
        <translation>Device manager force offline</translation>
    </message>
    <message>
        <source>device_manager_force_offline_confirm</source>
        <translation>Device manager force offline confirm</translation>
    </message>
    <message>
        <source>device_manager_kickout_failed</source>
        <translation>Device manager kickout failed</translation>
    </message>
    <message>
        <source>device_manage_desktop</source>
        <translation>Device manage desktop</translation>
    </message>
    <message>
        <source>device_manage_mobile</source>
        <translation>Device manage mobile</translation>
    </message>
    <message>
        <source>device_manage_id_de</source>
        <translation>Device manage id de</translation>
    </message>
    <message>
        <source>device_manage_pf_windows</source>
        <translation>Device managef windows</translation>
    </message>
    <message>
        <source>device_manage_pf_mac</source>
        <translation>Device managef mac</translation>
    </message>
    <message>
        <source>device_manage_pf_android</source>
        <translation>Device managef android</translation>
    </message>
    <message>
        <source>device_manage_pf_ios</source>
        <translation>Device managef ios</translation>
    </message>
    <message>
        <source>device_manage_pf_web</source>
        <translation>Device managef web</translation>
    </message>
    <message>
        <source>log_upload_limited</source>
        <translation>Log upload limited</translation>
    </message>
    <message>
        <source>open_folder</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>previous_page</source>
        <translation>Previousage</translation>
    </message>
    <message>
        <source>next_page</source>
        <translation>Nextage</translation>
    </message>
    <message>
        <source>about_app_name_placeholder</source>
        <translation>About app namelaceholder</translation>
    </message>
    <message>
        <source>about_privacy</source>
        <translation>Aboutrivacy</translation>
    </message>
    <message>
        <source>about_terms</source>
        <translation>About terms</translation>
    </message>
    <message>
        <source>brush</source>
        <translation>Brush</translation>
    </message>
    <message>
        <source>camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>clear_cache_done</source>
        <translation>Clear cache done</translation>
    </message>
    <message>
        <source>clear_cache_placeholder</source>
        <translation>Clear cachelaceholder</translation>
    </message>
    <message>
        <source>compress_log_file_failed</source>
        <translation>Compress log file failed</translation>
    </message>
    <message>
        <source>pointer</source>
        <translation>Pointer</translation>
    </message>
    <message>
        <source>cursor</source>
        <translation>Cursor</translation>
    </message>
    <message>
        <source>device</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>ellipse</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>eraser</source>
        <translation>Eraser</translation>
    </message>
    <message>
        <source>file</source>
        <translation>File</translation>
    </message>
    <message>
        <source>log_share_description</source>
        <translation>Log share description</translation>
    </message>
    <message>
        <source>log_share_failed</source>
        <translation>Log share failed</translation>
    </message>
    <message>
        <source>log_upload</source>
        <translation>Log upload</translation>
    </message>
    <message>
        <source>log_upload_description</source>
        <translation>Log upload description</translation>
    </message>
    <message>
        <source>log_upload_failed</source>
        <translation>Log upload failed</translation>
    </message>
    <message>
        <source>log_uploaded</source>
        <translation>Log uploaded</translation>
    </message>
    <message>
        <source>marker</source>
        <translation>Marker</translation>
    </message>
    <message>
        <source>memory_low_warning</source>
        <translation>Memory low warning</translation>
    </message>
    <message>
        <source>microphone</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>rectangle</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>revoke_1</source>
        <translation>Revoke 1</translation>
    </message>
    <message>
        <source>revoke_2</source>
        <translation>Revoke 2</translation>
    </message>
    <message>
        <source>screen_share</source>
        <translation>Screen share</translation>
    </message>
    <message>
        <source>sd_card_unavailable</source>
        <translation>Sd card unavailable</translation>
    </message>
    <message>
        <source>share_screen</source>
        <translation>Share screen</translation>
    </message>
    <message>
        <source>speaker</source>
        <translation>Speaker</translation>
    </message>
    <message>
        <source>system_settings</source>
        <translation>System settings</translation>
    </message>
    <message>
        <source>system_settings_clear_cache</source>
        <translation>System settings clear cache</translation>
    </message>
    <message>
        <source>system_settings_mute_mic_joining</source>
        <translation>System settings mute mic joining</translation>
    </message>
    <message>
        <source>system_settings_video_fill</source>
        <translation>System settings video fill</translation>
    </message>
    <message>
        <source>system_settings_video_mirror</source>
        <translation>System settings video mirror</translation>
    </message>
    <message>
        <source>system_settings_warning_cellular</source>
        <translation>System settings warning cellular</translation>
    </message>
    <message>
        <source>system_settings_warning_cellular_description</source>
        <translation>System settings warning cellular description</translation>
    </message>
    <message>
        <source>toolbar_about</source>
        <translation>Toolbar about</translation>
    </message>
    <message>
        <source>video_fill_description</source>
        <translation>Video fill description</translation>
    </message>
    <message>
        <source>feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>feedback_question_type</source>
        <translation>Feedback question type</translation>
    </message>
    <message>
        <source>feedback_question_type_hint</source>
        <translation>Feedback question type hint</translation>
    </message>
    <message>
        <source>functional_advice</source>
        <translation>Functional advice</translation>
    </message>
    <message>
        <source>functional_advice_desc</source>
        <translation>Functional advice desc</translation>
    </message>
    <message>
        <source>product_experience</source>
        <translation>Product experience</translation>
    </message>
    <message>
        <source>product_experience_desc</source>
        <translation>Product experience desc</translation>
    </message>
    <message>
        <source>program_failure</source>
        <translation>Program failure</translation>
    </message>
    <message>
        <source>program_failure_desc</source>
        <translation>Program failure desc</translation>
    </message>
    <message>
        <source>feedback_others</source>
        <translation>Feedback others</translation>
    </message>
    <message>
        <source>feedback_others_desc</source>
        <translation>Feedback others desc</translation>
    </message>
    <message>
        <source>feedback_question</source>
        <translation>Feedback question</translation>
    </message>
    <message>
        <source>feedback_question_hint</source>
        <translation>Feedback question hint</translation>
    </message>
    <message>
        <source>contact_information</source>
        <translation>Contact information</translation>
    </message>
    <message>
        <source>contact_information_hint</source>
        <translation>Contact information hint</translation>
    </message>
    <message>
        <source>select_question_type_plz</source>
        <translation>Select question typelz</translation>
    </message>
    <message>
        <source>thanks_for_your_feedback</source>
        <translation>Thanks for your feedback</translation>
    </message>
    <message>
        <source>submit_failed</source>
        <translation>Submit failed</translation>
    </message>
    <message>
        <source>save_mode</source>
        <translation>Save mode</translation>
    </message>
    <message>
        <source>save_mode_describe</source>
        <translation>Save mode describe</translation>
    </message>
    <message>
        <source>settings_video_mirror_tip</source>
        <translation>Settings video mirror tip</translation>
    </message>
    <message>
        <source>join_conference_close_camera</source>
        <translation>Join conference close camera</translation>
    </message>
    <message>
        <source>default_device</source>
        <translation>Default device</translation>
    </message>
    <message>
        <source>video_settings</source>
        <translation>Video settings</translation>
    </message>
    <message>
        <source>camera_preview</source>
        <translation>Camerareview</translation>
    </message>
    <message>
        <source>clarity</source>
        <translation>Clarity</translation>
    </message>
    <message>
        <source>test_stop</source>
        <translation>Test stop</translation>
    </message>
    <message>
        <source>mictest_start</source>
        <translation>Mictest start</translation>
    </message>
    <message>
        <source>audio_settings</source>
        <translation>Audio settings</translation>
    </message>
    <message>
        <source>volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>microphone_autovolume</source>
        <translation>Microphone autovolume</translation>
    </message>
    <message>
        <source>speaker_test</source>
        <translation>Speaker test</translation>
    </message>
    <message>
        <source>switch_lang</source>
        <translation>Switch lang</translation>
    </message>
    <message>
        <source>about_us</source>
        <translation>About us</translation>
    </message>
    <message>
        <source>chinese</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>english</source>
        <translation>English</translation>
    </message>
    <message>
        <source>record_path_not_allow</source>
        <translation>Recordath not allow</translation>
    </message>
    <message>
        <source>clearing_cache</source>
        <translation>Clearing cache</translation>
    </message>
    <message>
        <source>standard_definition</source>
        <translation>Standard definition</translation>
    </message>
    <message>
        <source>high_definition</source>
        <translation>High definition</translation>
    </message>
    <message>
        <source>ultra_definition</source>
        <translation>Ultra definition</translation>
    </message>
    <message>
        <source>video_quality</source>
        <translation>Video quality</translation>
    </message>
    <message>
        <source>video_quality_sel</source>
        <translation>Video quality sel</translation>
    </message>
    <message>
        <source>resolution_sel</source>
        <translation>Resolution sel</translation>
    </message>
    <message>
        <source>bitrate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>framerate</source>
        <translation>Framerate</translation>
    </message>
    <message>
        <source>network_quality</source>
        <translation>Network quality</translation>
    </message>
    <message>
        <source>rtt</source>
        <translation>Rtt</translation>
    </message>
    <message>
        <source>pklostrate</source>
        <translation>Pklostrate</translation>
    </message>
    <message>
        <source>statistics</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>cpu</source>
        <translation>Cpu</translation>
    </message>
    <message>
        <source>memory</source>
        <translation>Memory</translation>
    </message>
    <message>
        <source>record_area_msg</source>
        <translation>Record area msg</translation>
    </message>
    <message>
        <source>record_settings</source>
        <translation>Record settings</translation>
    </message>
    <message>
        <source>record_area</source>
        <translation>Record area</translation>
    </message>
    <message>
        <source>record_format</source>
        <translation>Record format</translation>
    </message>
    <message>
        <source>record_save_as</source>
        <translation>Record save as</translation>
    </message>
    <message>
        <source>record_change_path</source>
        <translation>Record changeath</translation>
    </message>
    <message>
        <source>accessibility</source>
        <translation>Accessibility</translation>
    </message>
    <message>
        <source>browser_watermark</source>
        <translation>Browser watermark</translation>
    </message>
    <message>
        <source>screen_mode_select</source>
        <translation>Screen mode select</translation>
    </message>
    <message>
        <source>screen_auto_detect</source>
        <translation>Screen auto detect</translation>
    </message>
    <message>
        <source>shortcut</source>
        <translation>Shortcut</translation>
    </message>
    <message>
        <source>shortcut_info</source>
        <translation>Shortcut info</translation>
    </message>
    <message>
        <source>cache_file</source>
        <translation>Cache file</translation>
    </message>
    <message>
        <source>clear_cache</source>
        <translation>Clear cache</translation>
    </message>
    <message>
        <source>run</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>auto_run</source>
        <translation>Auto run</translation>
    </message>
    <message>
        <source>watermark_settings</source>
        <translation>Watermark settings</translation>
    </message>
    <message>
        <source>edit_watermark</source>
        <translation>Edit watermark</translation>
    </message>
    <message>
        <source>restore_default</source>
        <translation>Restore default</translation>
    </message>
    <message>
        <source>screen_single</source>
        <translation>Screen single</translation>
    </message>
    <message>
        <source>screen_double</source>
        <translation>Screen double</translation>
    </message>
    <message>
        <source>system_desktop</source>
        <translation>System desktop</translation>
    </message>
    <message>
        <source>software_window</source>
        <translation>Software window</translation>
    </message>
    <message>
        <source>first_page</source>
        <translation>Firstage</translation>
    </message>
    <message>
        <source>last_page</source>
        <translation>Lastage</translation>
    </message>
    <message>
        <source>text_up</source>
        <translation>Text up</translation>
    </message>
    <message>
        <source>text_left</source>
        <translation>Text left</translation>
    </message>
    <message>
        <source>text_down</source>
        <translation>Text down</translation>
    </message>
    <message>
        <source>text_right</source>
        <translation>Text right</translation>
    </message>
    <message>
        <source>switch_files</source>
        <translation>Switch files</translation>
    </message>
    <message>
        <source>pre_file</source>
        <translation>Pre file</translation>
    </message>
    <message>
        <source>next_file</source>
        <translation>Next file</translation>
    </message>
    <message>
        <source>selected_file</source>
        <translation>Selected file</translation>
    </message>
    <message>
        <source>drawing_board</source>
        <translation>Drawing board</translation>
    </message>
    <message>
        <source>audio_share</source>
        <translation>Audio share</translation>
    </message>
    <message>
        <source>volume_up</source>
        <translation>Volume up</translation>
    </message>
    <message>
        <source>volume_down</source>
        <translation>Volume down</translation>
    </message>
    <message>
        <source>forward_for_15_seconds</source>
        <translation>Forward for 15 seconds</translation>
    </message>
    <message>
        <source>back_for_15_seconds</source>
        <translation>Back for 15 seconds</translation>
    </message>
    <message>
        <source>pause_or_play</source>
        <translation>Pause orlay</translation>
    </message>
    <message>
        <source>exit_screen_share_or_room</source>
        <translation>Exit screen share or room</translation>
    </message>
    <message>
        <source>channel_name</source>
        <translation>Channel name</translation>
    </message>
    <message>
        <source>frame_rate</source>
        <translation>Frame rate</translation>
    </message>
    <message>
        <source>code_rate</source>
        <translation>Code rate</translation>
    </message>
    <message>
        <source>packet_loss_rate</source>
        <translation>Packet loss rate</translation>
    </message>
    <message>
        <source>col_delay</source>
        <translation>Col delay</translation>
    </message>
    <message>
        <source>local</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>audio_sending</source>
        <translation>Audio sending</translation>
    </message>
    <message>
        <source>audio_recving</source>
        <translation>Audio recving</translation>
    </message>
    <message>
        <source>video_sending</source>
        <translation>Video sending</translation>
    </message>
    <message>
        <source>video_recving</source>
        <translation>Video recving</translation>
    </message>
    <message>
        <source>media_share</source>
        <translation>Media share</translation>
    </message>
</context>
</TS>
