<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>dovan</name>
    <message>
        <source>common_refresh</source>
        <translation>Refresh</translation>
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
        <translation>OK</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>unfold</source>
        <translation>Expand</translation>
    </message>
    <message>
        <source>copy_succeeded</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>copy_failed</source>
        <translation>Copy failed</translation>
    </message>
    <message>
        <source>and</source>
        <translation>and</translation>
    </message>
    <message>
        <source>attendee</source>
        <translation>Participants</translation>
    </message>
    <message>
        <source>back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>choose_plz</source>
        <translation>Please choose</translation>
    </message>
    <message>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>color</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>confirm_modify</source>
        <translation>Confirm changes</translation>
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
        <translation>Word limit exceeded</translation>
    </message>
    <message>
        <source>fail</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>finish</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>hour</source>
        <translation> h</translation>
    </message>
    <message>
        <source>minute_p</source>
        <translation> min</translation>
    </message>
    <message>
        <source>I</source>
        <translation>Me</translation>
    </message>
    <message>
        <source>invalid_param</source>
        <translation>Invalid parameter</translation>
    </message>
    <message>
        <source>join</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>load_failed</source>
        <translation>Loading failed</translation>
    </message>
    <message>
        <source>load_finished</source>
        <translation>Loaded</translation>
    </message>
    <message>
        <source>load_page_failed</source>
        <translation>The page could not be loaded</translation>
    </message>
    <message>
        <source>login</source>
        <translation>Sign in</translation>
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
        <translation>Next</translation>
    </message>
    <message>
        <source>open_file</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>operation_failed_placeholder</source>
        <translation>Operation failed</translation>
    </message>
    <message>
        <source>option</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>privacy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>pull_down</source>
        <translation>Pull down</translation>
    </message>
    <message>
        <source>refresh_page</source>
        <translation>Refresh page</translation>
    </message>
    <message>
        <source>refresh_pull_down</source>
        <translation>Pull down to refresh</translation>
    </message>
    <message>
        <source>refresh_pull_up</source>
        <translation>Pull up to load more</translation>
    </message>
    <message>
        <source>refresh_release</source>
        <translation>Release to refresh</translation>
    </message>
    <message>
        <source>send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>setting</source>
        <translation>Settings</translation>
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
        <translation>Terms of Service</translation>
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
        <translation>Not authorised</translation>
    </message>
    <message>
        <source>user_name</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>user_role</source>
        <translation>Role</translation>
    </message>
    <message>
        <source>admin</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <source>i_get_it</source>
        <translation>Got it</translation>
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
        <translation>Resend</translation>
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
        <translation>Maximise</translation>
    </message>
    <message>
        <source>restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>minimize</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>cancel_mute</source>
        <translation>Unmute</translation>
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
        <translation>Collapse</translation>
    </message>
    <message>
        <source>symbol_colon</source>
        <translation>: </translation>
    </message>
    <message>
        <source>get_veri_code_p</source>
        <translation>Get code</translation>
    </message>
    <message>
        <source>agree_p</source>
        <translation>Agree</translation>
    </message>
    <message>
        <source>again_input_p</source>
        <translation>Enter the password again</translation>
    </message>
    <message>
        <source>mic_p</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>month_and_day_p</source>
        <translation>MMM d</translation>
    </message>
    <message>
        <source>year_and_month_p</source>
        <translation>MMMM yyyy</translation>
    </message>
    <message>
        <source>click_to_retry_p</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>network_failure</source>
        <translation>Network error, please check your connection</translation>
    </message>
    <message>
        <source>saving</source>
        <translation>Saving...</translation>
    </message>
    <message>
        <source>click_to_retry</source>
        <translation>Click to retry</translation>
    </message>
    <message>
        <source>cancelling</source>
        <translation>Cancelling...</translation>
    </message>
    <message>
        <source>conference_monday</source>
        <translation>Monday</translation>
    </message>
    <message>
        <source>conference_tuesday</source>
        <translation>Tuesday</translation>
    </message>
    <message>
        <source>conference_wednesday</source>
        <translation>Wednesday</translation>
    </message>
    <message>
        <source>conference_thursday</source>
        <translation>Thursday</translation>
    </message>
    <message>
        <source>conference_friday</source>
        <translation>Friday</translation>
    </message>
    <message>
        <source>conference_saturday</source>
        <translation>Saturday</translation>
    </message>
    <message>
        <source>conference_sunday</source>
        <translation>Sunday</translation>
    </message>
    <message>
        <source>weektitle_monday</source>
        <translation>Mon</translation>
    </message>
    <message>
        <source>weektitle_tuesday</source>
        <translation>Tue</translation>
    </message>
    <message>
        <source>weektitle_wednesday</source>
        <translation>Wed</translation>
    </message>
    <message>
        <source>weektitle_thursday</source>
        <translation>Thu</translation>
    </message>
    <message>
        <source>weektitle_friday</source>
        <translation>Fri</translation>
    </message>
    <message>
        <source>weektitle_saturday</source>
        <translation>Sat</translation>
    </message>
    <message>
        <source>weektitle_sunday</source>
        <translation>Sun</translation>
    </message>
    <message>
        <source>about_newversion_hint</source>
        <translation>A new version is available</translation>
    </message>
    <message>
        <source>upgrade_tips_app_is_running_p</source>
        <translation>RiloVideoConference is still running. Please close it and try again.</translation>
    </message>
    <message>
        <source>upgrade_error_request_ugprade_p</source>
        <translation>Could not check for updates. Please try again later.</translation>
    </message>
    <message>
        <source>upgrade_error_disk_size_p</source>
        <translation>There is not enough disk space.</translation>
    </message>
    <message>
        <source>upgrade_through_package_manager</source>
        <translation>This client was installed from a package: update it with your system&apos;s package manager.</translation>
    </message>
    <message>
        <source>upgrade_error_download_pkg_error_p</source>
        <translation>Downloading the update failed (error %1).</translation>
    </message>
    <message>
        <source>upgrade_error_download_pkg_timeout_p</source>
        <translation>Downloading the update timed out.</translation>
    </message>
    <message>
        <source>upgrade_error_check_upgrade_p</source>
        <translation>Checking for updates failed (error %1).</translation>
    </message>
    <message>
        <source>upgrade_error_parse_response_json_p</source>
        <translation>The update information could not be read.</translation>
    </message>
    <message>
        <source>upgrade_version_is_newest_p</source>
        <translation>You already have the latest version.</translation>
    </message>
    <message>
        <source>upgrade_error_rollback_failed_p</source>
        <translation>The update failed and the previous version could not be restored.</translation>
    </message>
    <message>
        <source>upgrade_error_backup_app_p</source>
        <translation>The installed version could not be backed up.</translation>
    </message>
    <message>
        <source>upgrade_error_make_temp_dir_p</source>
        <translation>A temporary folder could not be created.</translation>
    </message>
    <message>
        <source>upgrade_error_hash_compare_p</source>
        <translation>The downloaded package is damaged.</translation>
    </message>
    <message>
        <source>upgrade_error_pkg_not_exist_p</source>
        <translation>The update package was not found.</translation>
    </message>
    <message>
        <source>upgrade_error_de_compress_p</source>
        <translation>The update package could not be unpacked.</translation>
    </message>
    <message>
        <source>upgrade_error_dettach_process_p</source>
        <translation>The installer could not be started (error %1).</translation>
    </message>
    <message>
        <source>upgrade_error_chmod_upgrade_app_p</source>
        <translation>The installer could not be given the permissions it needs.</translation>
    </message>
    <message>
        <source>upgrade_error_run_app_process_p</source>
        <translation>The application could not be started after the update.</translation>
    </message>
    <message>
        <source>upgrade_error_upgrade_p</source>
        <translation>The update failed (error %1).</translation>
    </message>
    <message>
        <source>upgrade_tip_install_process_run_forbid_cancel_p</source>
        <translation>The installation is in progress and cannot be cancelled.</translation>
    </message>
    <message>
        <source>upgrade_tips_upgrade_app_is_not_run_as_admin_p</source>
        <translation>The update needs administrator rights. Please run it as administrator.</translation>
    </message>
    <message>
        <source>upgrade_error_chmod_app_p</source>
        <translation>The application files could not be given the permissions they need (error %1).</translation>
    </message>
    <message>
        <source>upgrade_init_error_p</source>
        <translation>The updater could not start. Please download the latest version from the website.</translation>
    </message>
    <message>
        <source>upgrade_checking_step_p</source>
        <translation>Checking for updates...</translation>
    </message>
    <message>
        <source>upgrade_downloading_step_p</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>upgrade_installing_step_p</source>
        <translation>Installing...</translation>
    </message>
    <message>
        <source>upgrade_install_finished_p</source>
        <translation>The update is installed.</translation>
    </message>
    <message>
        <source>file_size_kb</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>file_size_mb</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>file_size_gb</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>file_size_tb</source>
        <translation>TB</translation>
    </message>
    <message>
        <source>file_size_pb</source>
        <translation>PB</translation>
    </message>
    <message>
        <source>file_size_eb</source>
        <translation>EB</translation>
    </message>
    <message>
        <source>file_size_zb</source>
        <translation>ZB</translation>
    </message>
    <message>
        <source>file_size_yb</source>
        <translation>YB</translation>
    </message>
    <message>
        <source>upgrade_in_room_tip</source>
        <translation>A new version is available. It will be installed after the meeting.</translation>
    </message>
    <message>
        <source>upgrade_title_ensure_cancel</source>
        <translation>Cancel the update?</translation>
    </message>
    <message>
        <source>upgrade_title_ensure_cancel_download</source>
        <translation>Cancel the download?</translation>
    </message>
    <message>
        <source>upgrade_title_ensure_cancel_install</source>
        <translation>Cancel the installation?</translation>
    </message>
    <message>
        <source>upgrade_tip_ensure_cancel_download</source>
        <translation>The download will stop and you will keep the current version.</translation>
    </message>
    <message>
        <source>upgrade_tip_ensure_cancel_install</source>
        <translation>The installation will stop and you will keep the current version.</translation>
    </message>
    <message>
        <source>upgrade_tip_ensure_cancel</source>
        <translation>The update will stop and you will keep the current version.</translation>
    </message>
    <message>
        <source>about_version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>new_version_downloading</source>
        <translation>Downloading the new version...</translation>
    </message>
    <message>
        <source>new_version_downloading_progress_placeholder</source>
        <translation>Download progress</translation>
    </message>
    <message>
        <source>new_version_placeholder</source>
        <translation>New version</translation>
    </message>
    <message>
        <source>new_version_placeholder_p</source>
        <translation>New version found</translation>
    </message>
    <message>
        <source>new_version_force_placeholder_p</source>
        <translation>This update is required to continue using the app.</translation>
    </message>
    <message>
        <source>new_version_update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>new_version_update_failed</source>
        <translation>The new version could not be installed</translation>
    </message>
    <message>
        <source>this_version_disable</source>
        <translation>This version is no longer supported</translation>
    </message>
    <message>
        <source>toolbar_version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>update_failed</source>
        <translation>Update failed</translation>
    </message>
    <message>
        <source>update_failed_description</source>
        <translation>The update could not be completed. Please try again later.</translation>
    </message>
    <message>
        <source>version_placeholder</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>update_newest</source>
        <translation>You are up to date</translation>
    </message>
    <message>
        <source>update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>update_before_use</source>
        <translation>Please update before using the app</translation>
    </message>
    <message>
        <source>cancel_update</source>
        <translation>Not now</translation>
    </message>
    <message>
        <source>update_right_now</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>check_update</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>cur_ver_too_low</source>
        <translation>Your version is too old</translation>
    </message>
    <message>
        <source>cur_ver_too_low_plz</source>
        <translation>Your version is too old. Please update to the latest version.</translation>
    </message>
    <message>
        <source>download_update</source>
        <translation>Download the update</translation>
    </message>
    <message>
        <source>upgrade_check_failed</source>
        <translation>Checking for updates failed</translation>
    </message>
    <message>
        <source>upgrade_content</source>
        <translation>What&apos;s new</translation>
    </message>
    <message>
        <source>close_other_app_first</source>
        <translation>Please close the other running programs first</translation>
    </message>
    <message>
        <source>title_app_upgrade_request_privileges</source>
        <translation>The update needs administrator rights</translation>
    </message>
    <message>
        <source>version_disable_alert_title</source>
        <translation>Version not supported</translation>
    </message>
    <message>
        <source>version_disable_alert_msg</source>
        <translation>This version is no longer supported. Please update to continue.</translation>
    </message>
    <message>
        <source>agreement_read_and_agree</source>
        <translation>I have read and agree to the</translation>
    </message>
    <message>
        <source>agreement_error_tip</source>
        <translation>Please read and accept the Terms of Service and the Privacy Policy first</translation>
    </message>
    <message>
        <source>privacy_dialog_title</source>
        <translation>Terms of Service and Privacy Policy</translation>
    </message>
    <message>
        <source>privacy_dialog_content</source>
        <translation>Before you use the app, please read the Terms of Service and the Privacy Policy carefully. Tap &quot;Agree&quot; to accept them and start using our service.</translation>
    </message>
    <message>
        <source>privacy_dialog_left_btn</source>
        <translation>Disagree</translation>
    </message>
    <message>
        <source>privacy_dialog_right_btn</source>
        <translation>Agree</translation>
    </message>
    <message>
        <source>privacy_dialog_content_privacy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>privacy_dialog_content_terms</source>
        <translation>Terms of Service</translation>
    </message>
    <message>
        <source>account_veirfy</source>
        <translation>Verify account</translation>
    </message>
    <message>
        <source>account_without_pwd</source>
        <translation>This account has no password yet</translation>
    </message>
    <message>
        <source>complete_info</source>
        <translation>Complete your information</translation>
    </message>
    <message>
        <source>complete_info_description</source>
        <translation>Please complete your information to finish signing up</translation>
    </message>
    <message>
        <source>enterprise_account_not_existed</source>
        <translation>This enterprise account does not exist</translation>
    </message>
    <message>
        <source>enterprise_account_not_existed_description</source>
        <translation>please contact your administrator</translation>
    </message>
    <message>
        <source>find_pwd_mail</source>
        <translation>Reset password by email</translation>
    </message>
    <message>
        <source>find_pwd_phone</source>
        <translation>Reset password by phone</translation>
    </message>
    <message>
        <source>find_pwd_via_mail</source>
        <translation>Reset with email</translation>
    </message>
    <message>
        <source>find_pwd_via_mail_user_center</source>
        <translation>Reset the password with your email address</translation>
    </message>
    <message>
        <source>find_pwd_via_phone</source>
        <translation>Reset with phone number</translation>
    </message>
    <message>
        <source>find_pwd_via_phone_user_center</source>
        <translation>Reset the password with your phone number</translation>
    </message>
    <message>
        <source>finish_register</source>
        <translation>Finish signing up</translation>
    </message>
    <message>
        <source>forget_pwd</source>
        <translation>Forgot password</translation>
    </message>
    <message>
        <source>input_mail</source>
        <translation>Email address</translation>
    </message>
    <message>
        <source>input_mail_or_mobile</source>
        <translation>Phone number or email</translation>
    </message>
    <message>
        <source>input_mail_verification_code</source>
        <translation>Email verification code</translation>
    </message>
    <message>
        <source>input_verification_code</source>
        <translation>Verification code</translation>
    </message>
    <message>
        <source>input_name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>input_name_plz</source>
        <translation>Please enter your name</translation>
    </message>
    <message>
        <source>input_new_pwd</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>input_new_pwd_again</source>
        <translation>Enter the new password again</translation>
    </message>
    <message>
        <source>input_phone</source>
        <translation>Phone number</translation>
    </message>
    <message>
        <source>input_phone_or_mail</source>
        <translation>Phone number or email</translation>
    </message>
    <message>
        <source>input_phone_verification_code</source>
        <translation>SMS verification code</translation>
    </message>
    <message>
        <source>input_pwd</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>input_pwd_8_16</source>
        <translation>Password (8-16 characters)</translation>
    </message>
    <message>
        <source>input_pwd_8_16_again</source>
        <translation>Enter the password (8-16 characters) again</translation>
    </message>
    <message>
        <source>input_verification_code_placeholder</source>
        <translation>Enter the verification code</translation>
    </message>
    <message>
        <source>login_failed_errorcode</source>
        <translation>Sign-in failed</translation>
    </message>
    <message>
        <source>login_failed_not_tips</source>
        <translation>Sign-in failed, please try again</translation>
    </message>
    <message>
        <source>login_not_install_wechat</source>
        <translation>WeChat is not installed</translation>
    </message>
    <message>
        <source>login_other_ways</source>
        <translation>Other ways to sign in</translation>
    </message>
    <message>
        <source>login_via_account_pwd</source>
        <translation>Sign in with password</translation>
    </message>
    <message>
        <source>login_via_phone_verification_code</source>
        <translation>Sign in with SMS code</translation>
    </message>
    <message>
        <source>login_via_verification_code</source>
        <translation>Sign in with verification code</translation>
    </message>
    <message>
        <source>modify_login_pwd_first</source>
        <translation>Please change your sign-in password first</translation>
    </message>
    <message>
        <source>account_no_set_pwd_and_verify_mobile</source>
        <translation>This account has no password yet. Please verify your phone number and set one.</translation>
    </message>
    <message>
        <source>modify_login_pwd_first_detailed</source>
        <translation>For the security of your account, please change your initial password before you sign in.</translation>
    </message>
    <message>
        <source>name_format_error</source>
        <translation>The name contains characters that are not allowed</translation>
    </message>
    <message>
        <source>new_pwd_correct_format</source>
        <translation>8-16 letters and digits</translation>
    </message>
    <message>
        <source>phone_mail_not_consistency</source>
        <translation>The phone number or email does not match this account</translation>
    </message>
    <message>
        <source>phone_unbind</source>
        <translation>No phone number is bound to this account</translation>
    </message>
    <message>
        <source>pwd_consistency_description</source>
        <translation>The two passwords do not match</translation>
    </message>
    <message>
        <source>pwd_correct_format</source>
        <translation>8-16 characters with letters and digits</translation>
    </message>
    <message>
        <source>pwd_error</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>quick_join</source>
        <translation>Quick join</translation>
    </message>
    <message>
        <source>quick_join_p</source>
        <translation>Join a meeting</translation>
    </message>
    <message>
        <source>quick_join_input_conference_id_tip</source>
        <translation>Enter the meeting ID</translation>
    </message>
    <message>
        <source>read_agreed</source>
        <translation>Read and agreed</translation>
    </message>
    <message>
        <source>register</source>
        <translation>Sign up</translation>
    </message>
    <message>
        <source>register_agreement</source>
        <translation>By signing up you agree to the Terms of Service and the Privacy Policy</translation>
    </message>
    <message>
        <source>register_agreement_privacy_terms</source>
        <translation>Terms of Service and Privacy Policy</translation>
    </message>
    <message>
        <source>register_mail</source>
        <translation>Sign up with email</translation>
    </message>
    <message>
        <source>register_phone</source>
        <translation>Sign up with phone number</translation>
    </message>
    <message>
        <source>register_via_mail</source>
        <translation>Sign up with email</translation>
    </message>
    <message>
        <source>register_via_phone</source>
        <translation>Sign up with phone number</translation>
    </message>
    <message>
        <source>reigister_right_now</source>
        <translation>Sign up now</translation>
    </message>
    <message>
        <source>this_account_not_existed</source>
        <translation>This account does not exist</translation>
    </message>
    <message>
        <source>verification_code_description</source>
        <translation>The verification code has been sent</translation>
    </message>
    <message>
        <source>verify_code_had_send</source>
        <translation>A verification code has been sent to</translation>
    </message>
    <message>
        <source>veri_code_elapse_seconds</source>
        <translation>Resend</translation>
    </message>
    <message>
        <source>verification_code_get</source>
        <translation>Get code</translation>
    </message>
    <message>
        <source>verifing_veri_code</source>
        <translation>Verifying the code...</translation>
    </message>
    <message>
        <source>verification_code_resend</source>
        <translation>Resend code</translation>
    </message>
    <message>
        <source>verification_code_resend_60</source>
        <translation>Resend in 60 s</translation>
    </message>
    <message>
        <source>verification_code_resend_placeholder</source>
        <translation>Resend code</translation>
    </message>
    <message>
        <source>login_failed_wechat_not_install</source>
        <translation>Sign-in failed: WeChat is not installed</translation>
    </message>
    <message>
        <source>login_by_phone</source>
        <translation>Sign in with phone number</translation>
    </message>
    <message>
        <source>login_by_email</source>
        <translation>Sign in with email</translation>
    </message>
    <message>
        <source>verify_code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>login_by_account</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>verify_account</source>
        <translation>Verify your account</translation>
    </message>
    <message>
        <source>reset_password</source>
        <translation>Reset password</translation>
    </message>
    <message>
        <source>select_region</source>
        <translation>Select country or region</translation>
    </message>
    <message>
        <source>auto_login</source>
        <translation>Sign in automatically</translation>
    </message>
    <message>
        <source>no_account</source>
        <translation>No account yet?</translation>
    </message>
    <message>
        <source>mail_is_empty</source>
        <translation>Please enter your email address</translation>
    </message>
    <message>
        <source>input_user_name</source>
        <translation>Please enter a user name</translation>
    </message>
    <message>
        <source>wechat_login</source>
        <translation>Sign in with WeChat</translation>
    </message>
    <message>
        <source>please_scan_qrcode</source>
        <translation>Scan the QR code with WeChat to sign in</translation>
    </message>
    <message>
        <source>scan_success</source>
        <translation>Scanned. Please confirm on your phone.</translation>
    </message>
    <message>
        <source>wechat_click_ok</source>
        <translation>Tap &quot;Confirm&quot; in WeChat to sign in</translation>
    </message>
    <message>
        <source>cancel_login</source>
        <translation>Cancel sign-in</translation>
    </message>
    <message>
        <source>wechat_login_cancel</source>
        <translation>WeChat sign-in was cancelled</translation>
    </message>
    <message>
        <source>forget_passwd_p</source>
        <translation>Forgot password?</translation>
    </message>
    <message>
        <source>phone_veri_login_p</source>
        <translation>Sign in with SMS code</translation>
    </message>
    <message>
        <source>veri_phone_p</source>
        <translation>Verify phone number</translation>
    </message>
    <message>
        <source>veri_email_p</source>
        <translation>Verify email</translation>
    </message>
    <message>
        <source>phone_register_p</source>
        <translation>Sign up by phone</translation>
    </message>
    <message>
        <source>register_with_mail_p</source>
        <translation>Use email</translation>
    </message>
    <message>
        <source>mail_register_p</source>
        <translation>Sign up by email</translation>
    </message>
    <message>
        <source>register_with_phone_p</source>
        <translation>Use phone</translation>
    </message>
    <message>
        <source>back_password_email_p</source>
        <translation>Use email</translation>
    </message>
    <message>
        <source>back_password_phone_p</source>
        <translation>Use phone</translation>
    </message>
    <message>
        <source>login_invalid_alert_title</source>
        <translation>Signed out</translation>
    </message>
    <message>
        <source>login_invalid_alert_msg</source>
        <translation>Your sign-in has expired. Please sign in again.</translation>
    </message>
    <message>
        <source>account_forbidden_alert_title</source>
        <translation>Account disabled</translation>
    </message>
    <message>
        <source>account_forbidden_alert_msg</source>
        <translation>This account has been disabled. Please contact your administrator.</translation>
    </message>
    <message>
        <source>account_format_error</source>
        <translation>Please enter a valid phone number or email address</translation>
    </message>
    <message>
        <source>pwd_length_error</source>
        <translation>The password must have 8-16 characters</translation>
    </message>
    <message>
        <source>phone_unregistered</source>
        <translation>This phone number is not registered</translation>
    </message>
    <message>
        <source>mail_unregistered</source>
        <translation>This email address is not registered</translation>
    </message>
    <message>
        <source>account_or_pwd_error</source>
        <translation>Wrong account or password</translation>
    </message>
    <message>
        <source>user_inactivated</source>
        <translation>This account is not activated yet</translation>
    </message>
    <message>
        <source>pwd_format_error</source>
        <translation>The password must have 8-16 characters with letters and digits</translation>
    </message>
    <message>
        <source>pwd_inconsistent</source>
        <translation>The two passwords do not match</translation>
    </message>
    <message>
        <source>account_disable</source>
        <translation>This account has been disabled</translation>
    </message>
    <message>
        <source>account_frozen</source>
        <translation>This account is frozen</translation>
    </message>
    <message>
        <source>phone_format_error</source>
        <translation>Please enter a valid phone number</translation>
    </message>
    <message>
        <source>phone_empty</source>
        <translation>Please enter your phone number</translation>
    </message>
    <message>
        <source>verification_code_error</source>
        <translation>Wrong verification code</translation>
    </message>
    <message>
        <source>operation_too_frequent</source>
        <translation>Too many attempts. Please try again later.</translation>
    </message>
    <message>
        <source>verificaion_code_timeout</source>
        <translation>The verification code has expired</translation>
    </message>
    <message>
        <source>verification_code_sent_failed</source>
        <translation>The verification code could not be sent</translation>
    </message>
    <message>
        <source>verifcation_code_sending</source>
        <translation>Sending the verification code...</translation>
    </message>
    <message>
        <source>phone_binded_already</source>
        <translation>This phone number is already bound to another account</translation>
    </message>
    <message>
        <source>login_failed</source>
        <translation>Sign-in failed</translation>
    </message>
    <message>
        <source>logining</source>
        <translation>Signing in...</translation>
    </message>
    <message>
        <source>mail_format_error</source>
        <translation>Please enter a valid email address</translation>
    </message>
    <message>
        <source>phone_registered_already</source>
        <translation>This phone number is already registered</translation>
    </message>
    <message>
        <source>mail_registered_already</source>
        <translation>This email address is already registered</translation>
    </message>
    <message>
        <source>register_succeeded</source>
        <translation>Signed up successfully</translation>
    </message>
    <message>
        <source>register_failed</source>
        <translation>Sign-up failed</translation>
    </message>
    <message>
        <source>registering</source>
        <translation>Signing up...</translation>
    </message>
    <message>
        <source>immediately_verify</source>
        <translation>Verify now</translation>
    </message>
    <message>
        <source>modify_succeeded</source>
        <translation>Changed successfully</translation>
    </message>
    <message>
        <source>modify_failed</source>
        <translation>Change failed</translation>
    </message>
    <message>
        <source>verify_the_phone</source>
        <translation>Verify your phone number</translation>
    </message>
    <message>
        <source>validation_email</source>
        <translation>Verify your email</translation>
    </message>
    <message>
        <source>old_pwd_verify_timeout</source>
        <translation>The verification of your old password has expired. Please verify it again.</translation>
    </message>
    <message>
        <source>trade_flow_tip_title</source>
        <translation>About the records</translation>
    </message>
    <message>
        <source>trade_flow_tips_p</source>
        <translation>Only the transactions of the last 12 months are shown.</translation>
    </message>
    <message>
        <source>trade_flow_tips_mobile</source>
        <translation>Only the transactions of the last 12 months are shown.</translation>
    </message>
    <message>
        <source>iap_purchase_recover_fail</source>
        <translation>Your purchase could not be restored</translation>
    </message>
    <message>
        <source>iap_purchase_personal_only</source>
        <translation>Only personal accounts can buy plans here</translation>
    </message>
    <message>
        <source>iap_purchase_fail</source>
        <translation>Purchase failed</translation>
    </message>
    <message>
        <source>iap_left_time</source>
        <translation>Remaining time</translation>
    </message>
    <message>
        <source>iap_charge</source>
        <translation>Top-up</translation>
    </message>
    <message>
        <source>iap_transaction_details</source>
        <translation>Transaction history</translation>
    </message>
    <message>
        <source>iap_question_answer</source>
        <translation>Questions and answers</translation>
    </message>
    <message>
        <source>iap_purchase_not_authorize</source>
        <translation>You are not allowed to make purchases</translation>
    </message>
    <message>
        <source>iap_account_left_time_unit</source>
        <translation>min</translation>
    </message>
    <message>
        <source>iap_account_left_time</source>
        <translation>Remaining meeting time</translation>
    </message>
    <message>
        <source>iap_purchase_money_unit</source>
        <translation>CNY</translation>
    </message>
    <message>
        <source>iap_purchase_button_title</source>
        <translation>Buy now</translation>
    </message>
    <message>
        <source>iap_purchase_agreement</source>
        <translation>By paying you agree to the purchase terms</translation>
    </message>
    <message>
        <source>iap_purchase_agreement_privacy_terms</source>
        <translation>Purchase terms</translation>
    </message>
    <message>
        <source>iap_purchase_instructions_title</source>
        <translation>Purchase notes</translation>
    </message>
    <message>
        <source>iap_purchase_success</source>
        <translation>Purchase completed</translation>
    </message>
    <message>
        <source>iap_purchase_cancel</source>
        <translation>Purchase cancelled</translation>
    </message>
    <message>
        <source>iap_con_duration_update</source>
        <translation>Your meeting time has been updated</translation>
    </message>
    <message>
        <source>iap_con_duration_update_limit</source>
        <translation>Your meeting time has reached its limit</translation>
    </message>
    <message>
        <source>iap_gift_duration</source>
        <translation>Bonus time</translation>
    </message>
    <message>
        <source>iap_price_rmb</source>
        <translation>CNY</translation>
    </message>
    <message>
        <source>iap_purchase_not_support_nonbaseversion</source>
        <translation>Plans can only be bought for the basic edition</translation>
    </message>
    <message>
        <source>iap_transaction_details_new_user_gift</source>
        <translation>New user bonus</translation>
    </message>
    <message>
        <source>iap_transaction_details_old_user_gift</source>
        <translation>Loyalty bonus</translation>
    </message>
    <message>
        <source>iap_transaction_details_charge</source>
        <translation>Top-up</translation>
    </message>
    <message>
        <source>iap_purchase_desc_click_here</source>
        <translation>Click here</translation>
    </message>
    <message>
        <source>iap_create_order_fail</source>
        <translation>The order could not be created</translation>
    </message>
    <message>
        <source>pay_error_net_broken</source>
        <translation>The network is unavailable. Please check your connection.</translation>
    </message>
    <message>
        <source>pay_qrcode_invaild_p</source>
        <translation>The QR code has expired. Please refresh it.</translation>
    </message>
    <message>
        <source>pay_faild</source>
        <translation>Payment failed</translation>
    </message>
    <message>
        <source>pay_success</source>
        <translation>Payment completed</translation>
    </message>
    <message>
        <source>pay_price_p</source>
        <translation>%1 CNY</translation>
    </message>
    <message>
        <source>pay_gift_duration_p</source>
        <translation>+%1 min bonus</translation>
    </message>
    <message>
        <source>pay_qrcode_type</source>
        <translation>Scan with WeChat to pay</translation>
    </message>
    <message>
        <source>pay_a_quarter_vaild</source>
        <translation>Valid for 3 months</translation>
    </message>
    <message>
        <source>tradeflow_register_gift</source>
        <translation>Sign-up bonus: %1 min</translation>
    </message>
    <message>
        <source>tradeflow_olduser_gift</source>
        <translation>Loyalty bonus: %1 min</translation>
    </message>
    <message>
        <source>pay_recharge_time</source>
        <translation>Meeting time</translation>
    </message>
    <message>
        <source>pay_amount_of_payment</source>
        <translation>Amount to pay</translation>
    </message>
    <message>
        <source>pay_agree</source>
        <translation>I agree to the</translation>
    </message>
    <message>
        <source>pay_confirm</source>
        <translation>Confirm payment</translation>
    </message>
    <message>
        <source>pay_error_invaild_edition</source>
        <translation>This plan is not available for your edition</translation>
    </message>
    <message>
        <source>pay_transcation_error_network</source>
        <translation>The transactions could not be loaded. Please check your connection.</translation>
    </message>
    <message>
        <source>pay_type</source>
        <translation>Payment method</translation>
    </message>
    <message>
        <source>pay_description_p</source>
        <translation>Purchase notes:%1The meeting time you buy is valid for 3 months.%2It cannot be refunded.%3Bonus time is used first.</translation>
    </message>
    <message>
        <source>bind_phone_fail</source>
        <translation>The phone number could not be bound</translation>
    </message>
    <message>
        <source>bind_phone_fail_binded</source>
        <translation>This phone number is already bound to another account</translation>
    </message>
    <message>
        <source>bind_phone_for_security</source>
        <translation>Bind a phone number to keep your account secure</translation>
    </message>
    <message>
        <source>user_center_account_left_time</source>
        <translation>Remaining meeting time</translation>
    </message>
    <message>
        <source>trade_record_fetch_fail_network_bad</source>
        <translation>The transactions could not be loaded. Please check your connection.</translation>
    </message>
    <message>
        <source>iap_product_fetch_fail_network_bad</source>
        <translation>The plans could not be loaded. Please check your connection.</translation>
    </message>
    <message>
        <source>bind_agreement</source>
        <translation>By binding you agree to the Terms of Service and the Privacy Policy</translation>
    </message>
    <message>
        <source>bind_agreement_privacy_terms</source>
        <translation>Terms of Service and Privacy Policy</translation>
    </message>
    <message>
        <source>bind_phone</source>
        <translation>Bind phone number</translation>
    </message>
    <message>
        <source>company_await_approval</source>
        <translation>Waiting for approval</translation>
    </message>
    <message>
        <source>company_cancel_apply</source>
        <translation>Withdraw application</translation>
    </message>
    <message>
        <source>company_cancel_apply_failed</source>
        <translation>The application could not be withdrawn</translation>
    </message>
    <message>
        <source>company_enterprise</source>
        <translation>Enterprise</translation>
    </message>
    <message>
        <source>company_enterprise_to_personal_p</source>
        <translation>You are no longer a member of &quot;%1&quot;. Your account has changed to the personal edition.</translation>
    </message>
    <message>
        <source>company_info</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>company_join</source>
        <translation>Join a company</translation>
    </message>
    <message>
        <source>company_join_description</source>
        <translation>Enter the full company name to apply to join</translation>
    </message>
    <message>
        <source>company_join_input_name</source>
        <translation>Company name</translation>
    </message>
    <message>
        <source>company_join_others</source>
        <translation>Join another company</translation>
    </message>
    <message>
        <source>company_personal</source>
        <translation>Personal</translation>
    </message>
    <message>
        <source>company_professional</source>
        <translation>Professional</translation>
    </message>
    <message>
        <source>enterprise_edition</source>
        <translation>Enterprise Edition</translation>
    </message>
    <message>
        <source>company_more_version</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>company_personal_to_enterprise_p</source>
        <translation>You have joined &quot;%1&quot;. Your account has changed to the %2 edition.</translation>
    </message>
    <message>
        <source>company_quit_description</source>
        <translation>After leaving the company you can no longer use its meeting resources.</translation>
    </message>
    <message>
        <source>org_bind_change_only_biz_yes_p</source>
        <translation>You have joined &quot;%1&quot; and your account has changed to the %2 edition. Please sign in again.</translation>
    </message>
    <message>
        <source>company_reapply</source>
        <translation>Apply again</translation>
    </message>
    <message>
        <source>company_rejected_description</source>
        <translation>Your application was rejected. You can apply again.</translation>
    </message>
    <message>
        <source>company_version_changed_placeholder</source>
        <translation>Your edition has changed</translation>
    </message>
    <message>
        <source>compnay_rejected</source>
        <translation>Application rejected</translation>
    </message>
    <message>
        <source>company_action_join</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>modify_name</source>
        <translation>Change name</translation>
    </message>
    <message>
        <source>modify_pwd</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>modify_pwd_description</source>
        <translation>Change your sign-in password</translation>
    </message>
    <message>
        <source>modify_pwd_forget_old_pwd</source>
        <translation>Forgot your old password?</translation>
    </message>
    <message>
        <source>modify_pwd_input_old_pwd</source>
        <translation>Old password</translation>
    </message>
    <message>
        <source>modify_pwd_input_old_pwd_plz</source>
        <translation>Enter your old password</translation>
    </message>
    <message>
        <source>modify_pwd_new_pwd_description</source>
        <translation>8-16 characters with letters and digits</translation>
    </message>
    <message>
        <source>modify_pwd_set_new_pwd</source>
        <translation>Set a new password</translation>
    </message>
    <message>
        <source>modify_pwd_verify_old_pwd_description</source>
        <translation>Verify your old password first</translation>
    </message>
    <message>
        <source>modify_user_info_failed_acitivated</source>
        <translation>The information could not be changed: the account is not activated</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>company_action_remove</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>user_center</source>
        <translation>Personal centre</translation>
    </message>
    <message>
        <source>user_center_avatar</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>user_center_bind_mail</source>
        <translation>Bind email</translation>
    </message>
    <message>
        <source>user_center_bind_phone</source>
        <translation>Bind phone number</translation>
    </message>
    <message>
        <source>user_center_bind_wechat</source>
        <translation>Bind WeChat</translation>
    </message>
    <message>
        <source>user_center_cellphone</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>user_center_cellphone_num</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>user_center_company</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>user_center_department</source>
        <translation>Department</translation>
    </message>
    <message>
        <source>user_center_email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>user_center_modify_pwd</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>user_center_name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>user_center_wechat</source>
        <translation>WeChat</translation>
    </message>
    <message>
        <source>navigation_accout_right</source>
        <translation>Account and plan</translation>
    </message>
    <message>
        <source>bind_wechat_failed</source>
        <translation>WeChat could not be bound</translation>
    </message>
    <message>
        <source>pcenter_modify_pwd_failed</source>
        <translation>The password could not be changed</translation>
    </message>
    <message>
        <source>company_info_admin</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <source>quit_org_current</source>
        <translation>Leave the current company</translation>
    </message>
    <message>
        <source>setting_pwd</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>not_setting_pwd</source>
        <translation>Not set</translation>
    </message>
    <message>
        <source>bind_wechat_success</source>
        <translation>WeChat bound</translation>
    </message>
    <message>
        <source>bind_email_failed</source>
        <translation>The email address could not be bound</translation>
    </message>
    <message>
        <source>bind_email_success</source>
        <translation>Email address bound</translation>
    </message>
    <message>
        <source>bind_phone_success</source>
        <translation>Phone number bound</translation>
    </message>
    <message>
        <source>bind_phone_error</source>
        <translation>The phone number could not be bound</translation>
    </message>
    <message>
        <source>company_exit</source>
        <translation>Leave company</translation>
    </message>
    <message>
        <source>modify_org_join_reject_submit2</source>
        <translation>Apply again</translation>
    </message>
    <message>
        <source>modify_org_join_reject_desc</source>
        <translation>Your application to join the company was rejected</translation>
    </message>
    <message>
        <source>pcenter_version_right</source>
        <translation>Edition and rights</translation>
    </message>
    <message>
        <source>company_applying</source>
        <translation>Applying...</translation>
    </message>
    <message>
        <source>bind_wechat_failed_not_install</source>
        <translation>WeChat could not be bound: WeChat is not installed</translation>
    </message>
    <message>
        <source>company_quit_by_host_alert_msg</source>
        <translation>You have been removed from the company.</translation>
    </message>
    <message>
        <source>company_quit_by_host_alert_msg_p</source>
        <translation>You have been removed from &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>company_quit_by_host_alert_title</source>
        <translation>Removed from company</translation>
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
        <translation>New password</translation>
    </message>
    <message>
        <source>origin_password</source>
        <translation>Old password</translation>
    </message>
    <message>
        <source>version_price_title</source>
        <translation>Editions and prices</translation>
    </message>
    <message>
        <source>application_submitted</source>
        <translation>Application submitted</translation>
    </message>
    <message>
        <source>application_submit_failed</source>
        <translation>The application could not be submitted</translation>
    </message>
    <message>
        <source>company_not_existed</source>
        <translation>This company does not exist</translation>
    </message>
    <message>
        <source>applying</source>
        <translation>Applying...</translation>
    </message>
    <message>
        <source>in_company_already</source>
        <translation>You are already a member of a company</translation>
    </message>
    <message>
        <source>cancel_apply_alert_title</source>
        <translation>Withdraw application</translation>
    </message>
    <message>
        <source>cancel_apply_alert_msg</source>
        <translation>Do you want to withdraw your application?</translation>
    </message>
    <message>
        <source>cancel_succeeded</source>
        <translation>Withdrawn</translation>
    </message>
    <message>
        <source>cancel_failed</source>
        <translation>Withdrawing failed</translation>
    </message>
    <message>
        <source>cancel_failed_in_company_already</source>
        <translation>Withdrawing failed: you are already a member of the company</translation>
    </message>
    <message>
        <source>quit_company_alert_title</source>
        <translation>Leave company</translation>
    </message>
    <message>
        <source>quit_company_alert_msg</source>
        <translation>Do you want to leave the company? You will no longer be able to use its meeting resources.</translation>
    </message>
    <message>
        <source>quitting_company</source>
        <translation>Leaving the company...</translation>
    </message>
    <message>
        <source>quit_company_failed</source>
        <translation>Leaving the company failed</translation>
    </message>
    <message>
        <source>quit_company_succeeded</source>
        <translation>You have left the company</translation>
    </message>
    <message>
        <source>not_in_a_company</source>
        <translation>You are not a member of any company</translation>
    </message>
    <message>
        <source>bind_phone_alert_title</source>
        <translation>Bind a phone number</translation>
    </message>
    <message>
        <source>bind_phone_alert_msg</source>
        <translation>Please bind a phone number to keep your account secure.</translation>
    </message>
    <message>
        <source>bind_now</source>
        <translation>Bind now</translation>
    </message>
    <message>
        <source>mail_bind_already</source>
        <translation>This email address is already bound to another account</translation>
    </message>
    <message>
        <source>wechat_bind_already</source>
        <translation>This WeChat account is already bound to another account</translation>
    </message>
    <message>
        <source>bind_unfinished_alert_title</source>
        <translation>Binding not finished</translation>
    </message>
    <message>
        <source>bind_succeeded</source>
        <translation>Bound successfully</translation>
    </message>
    <message>
        <source>bind_failed</source>
        <translation>Binding failed</translation>
    </message>
    <message>
        <source>binding</source>
        <translation>Binding...</translation>
    </message>
    <message>
        <source>schedule_query_failed_p</source>
        <translation>The meetings could not be loaded</translation>
    </message>
    <message>
        <source>common_conference_ended_already</source>
        <translation>The meeting has already ended</translation>
    </message>
    <message>
        <source>logout_another_phone_login</source>
        <translation>Your account has signed in on another phone. You have been signed out.</translation>
    </message>
    <message>
        <source>logout_another_pc_login</source>
        <translation>Your account has signed in on another computer. You have been signed out.</translation>
    </message>
    <message>
        <source>logout_another_device_kick_me</source>
        <translation>You have been signed out from another device.</translation>
    </message>
    <message>
        <source>device_manage_meeting_already_tip_p</source>
        <translation>You are already in a meeting on your %1. Join it on this computer instead?</translation>
    </message>
    <message>
        <source>device_manage_meeting_already_tip</source>
        <translation>You are already in this meeting on another device. Join it on this computer instead?</translation>
    </message>
    <message>
        <source>device_manage_meeting_already_by_phone</source>
        <translation>You are already in this meeting on your phone</translation>
    </message>
    <message>
        <source>device_manage_meeting_already_by_pc</source>
        <translation>You are already in this meeting on another computer</translation>
    </message>
    <message>
        <source>account_left_time_in_minutes</source>
        <translation>Remaining meeting time</translation>
    </message>
    <message>
        <source>account_left_time_in_minutes_p</source>
        <translation>%1 min left</translation>
    </message>
    <message>
        <source>account_with_money</source>
        <translation>Account and plan</translation>
    </message>
    <message>
        <source>bind_company_first</source>
        <translation>Please join a company first</translation>
    </message>
    <message>
        <source>bind_phone_description</source>
        <translation>Bind a phone number so that colleagues can find and invite you</translation>
    </message>
    <message>
        <source>bind_phone_right_now</source>
        <translation>Bind now</translation>
    </message>
    <message>
        <source>conference_all</source>
        <translation>All</translation>
    </message>
    <message>
        <source>conference_join</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>conference_join_failed_other_company</source>
        <translation>This meeting belongs to another company. You cannot join it.</translation>
    </message>
    <message>
        <source>conference_join_history</source>
        <translation>Recent meetings</translation>
    </message>
    <message>
        <source>conference_last_join_placeholder</source>
        <translation>Last joined</translation>
    </message>
    <message>
        <source>conference_list_loading</source>
        <translation>Loading meetings...</translation>
    </message>
    <message>
        <source>conference_pwd_get_failed</source>
        <translation>The meeting password could not be loaded</translation>
    </message>
    <message>
        <source>conference_signal_interrupted</source>
        <translation>The connection was interrupted</translation>
    </message>
    <message>
        <source>conference_start_soon</source>
        <translation>Starting soon</translation>
    </message>
    <message>
        <source>conference_status_cancelled</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>conference_status_ended</source>
        <translation>Ended</translation>
    </message>
    <message>
        <source>conference_status_on</source>
        <translation>In progress</translation>
    </message>
    <message>
        <source>conference_status_unstarted</source>
        <translation>Not started</translation>
    </message>
    <message>
        <source>conference_today</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>filter_conference_other</source>
        <translation>Other meetings</translation>
    </message>
    <message>
        <source>filter_conference_show_all</source>
        <translation>Show all</translation>
    </message>
    <message>
        <source>filter_conference_today</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>filter_conference_view</source>
        <translation>View</translation>
    </message>
    <message>
        <source>filter_conference_view_daily</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>filter_conference_view_weekly</source>
        <translation>Week</translation>
    </message>
    <message>
        <source>input_conference_id</source>
        <translation>Meeting ID</translation>
    </message>
    <message>
        <source>input_conference_id_plz</source>
        <translation>Please enter the meeting ID</translation>
    </message>
    <message>
        <source>input_conference_pwd</source>
        <translation>Meeting password</translation>
    </message>
    <message>
        <source>join_conference_msg</source>
        <translation>joined the meeting</translation>
    </message>
    <message>
        <source>no_conference</source>
        <translation>No meetings</translation>
    </message>
    <message>
        <source>no_conference_arrange_now</source>
        <translation>No meetings. Schedule one now.</translation>
    </message>
    <message>
        <source>page_title_conference</source>
        <translation>Meetings</translation>
    </message>
    <message>
        <source>page_title_home</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>update_list_failed</source>
        <translation>The list could not be updated</translation>
    </message>
    <message>
        <source>conference_emtpy</source>
        <translation>schedule a meeting</translation>
    </message>
    <message>
        <source>errorcode_join_failed</source>
        <translation>Joining failed</translation>
    </message>
    <message>
        <source>conference_locked_title</source>
        <translation>Meeting locked</translation>
    </message>
    <message>
        <source>conference_locked_alert</source>
        <translation>The meeting is locked by the host. You cannot join it now.</translation>
    </message>
    <message>
        <source>iap_low_balance_host_join_fail_alert_msg</source>
        <translation>The host's account balance is too low. The meeting cannot be joined now.</translation>
    </message>
    <message>
        <source>has_end_the_conference</source>
        <translation>The host has ended the meeting</translation>
    </message>
    <message>
        <source>has_end_the_conference_p</source>
        <translation>%1 has ended the meeting</translation>
    </message>
    <message>
        <source>room_leaving</source>
        <translation>Leaving the meeting...</translation>
    </message>
    <message>
        <source>change_of_metting</source>
        <translation>Meeting changed</translation>
    </message>
    <message>
        <source>rearrange_meeting_for_mettingroom_delete_p</source>
        <translation>A meeting room was removed, so these meetings were changed: %1</translation>
    </message>
    <message>
        <source>rearrange_meeting_for_mettingroom_delete</source>
        <translation>A meeting room was removed, so some of your meetings were changed.</translation>
    </message>
    <message>
        <source>logout_alert_title</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>logout_alert_msg</source>
        <translation>Do you want to sign out?</translation>
    </message>
    <message>
        <source>popup_logout</source>
        <translation>Do you want to sign out?</translation>
    </message>
    <message>
        <source>conference_id_error</source>
        <translation>Invalid meeting ID</translation>
    </message>
    <message>
        <source>conference_not_existed</source>
        <translation>The meeting does not exist</translation>
    </message>
    <message>
        <source>conference_not_started</source>
        <translation>The meeting has not started yet</translation>
    </message>
    <message>
        <source>conference_ended_already</source>
        <translation>The meeting has already ended</translation>
    </message>
    <message>
        <source>join_failed_conference_room_reaches_toplimit</source>
        <translation>The meeting is full</translation>
    </message>
    <message>
        <source>room_is_cancel</source>
        <translation>The meeting has been cancelled</translation>
    </message>
    <message>
        <source>room_not_exist</source>
        <translation>The meeting does not exist</translation>
    </message>
    <message>
        <source>token_error</source>
        <translation>Your sign-in has expired. Please sign in again.</translation>
    </message>
    <message>
        <source>conference_pwd_error</source>
        <translation>Wrong meeting password</translation>
    </message>
    <message>
        <source>join_conference_failed</source>
        <translation>Joining the meeting failed</translation>
    </message>
    <message>
        <source>join_conference_unauthorized_alert_title</source>
        <translation>Not allowed</translation>
    </message>
    <message>
        <source>join_conference_unauthorized_alert_msg</source>
        <translation>You are not allowed to join this meeting.</translation>
    </message>
    <message>
        <source>conference_id_empty</source>
        <translation>Please enter the meeting ID</translation>
    </message>
    <message>
        <source>conference_room_is_occupied</source>
        <translation>The meeting room is in use</translation>
    </message>
    <message>
        <source>conference_room_out_limit</source>
        <translation>The meeting has reached its maximum number of participants</translation>
    </message>
    <message>
        <source>joining</source>
        <translation>Joining...</translation>
    </message>
    <message>
        <source>in_another_conference_already</source>
        <translation>You are already in another meeting</translation>
    </message>
    <message>
        <source>conference_enter_waiting</source>
        <translation>Waiting room</translation>
    </message>
    <message>
        <source>conference_open_enter_waiting</source>
        <translation>Enable the waiting room</translation>
    </message>
    <message>
        <source>conference_arrange_waiting_switch_desc</source>
        <translation>Participants wait until the host lets them in</translation>
    </message>
    <message>
        <source>conference_arrange_waiting_switch_title</source>
        <translation>Waiting room</translation>
    </message>
    <message>
        <source>conference_arrange_waiting_switch_tips</source>
        <translation>With the waiting room on, participants join the waiting room first and enter the meeting when the host admits them.</translation>
    </message>
    <message>
        <source>conference_advanced_sync_to_calendar</source>
        <translation>Sync to calendar</translation>
    </message>
    <message>
        <source>conference_advanced_add_to_calendar</source>
        <translation>Add to calendar</translation>
    </message>
    <message>
        <source>add_to_calendar_failed</source>
        <translation>The meeting could not be added to the calendar</translation>
    </message>
    <message>
        <source>add_to_calendar_succeeded</source>
        <translation>Added to the calendar</translation>
    </message>
    <message>
        <source>add_to_calendar_failed_retry</source>
        <translation>The meeting could not be added to the calendar. Try again?</translation>
    </message>
    <message>
        <source>add_to_calendar_failed_content</source>
        <translation>Please check the calendar permissions and try again.</translation>
    </message>
    <message>
        <source>do_not_add_to_calendar</source>
        <translation>Do not add</translation>
    </message>
    <message>
        <source>add_to_calendar_failed_auth_setting</source>
        <translation>Open settings</translation>
    </message>
    <message>
        <source>add_to_calendar_failed_tip</source>
        <translation>Calendar access is needed to add the meeting</translation>
    </message>
    <message>
        <source>calendar_work_title</source>
        <translation>Meeting</translation>
    </message>
    <message>
        <source>edit_beginTime_failed_inprogress</source>
        <translation>The start time cannot be changed while the meeting is in progress</translation>
    </message>
    <message>
        <source>edit_conference_while_some_one_in</source>
        <translation>The meeting cannot be edited while participants are in it</translation>
    </message>
    <message>
        <source>delete_conference_while_some_one_in</source>
        <translation>The meeting was deleted while participants were in it</translation>
    </message>
    <message>
        <source>conference_option_disable</source>
        <translation>This option is not available</translation>
    </message>
    <message>
        <source>conference_authority_limit</source>
        <translation>You do not have permission to do this</translation>
    </message>
    <message>
        <source>wechat</source>
        <translation>WeChat</translation>
    </message>
    <message>
        <source>wechat_work</source>
        <translation>WeCom</translation>
    </message>
    <message>
        <source>qq</source>
        <translation>QQ</translation>
    </message>
    <message>
        <source>dingding</source>
        <translation>DingTalk</translation>
    </message>
    <message>
        <source>invite_copy_text</source>
        <translation>Copy invitation</translation>
    </message>
    <message>
        <source>invite_send_message</source>
        <translation>Send by SMS</translation>
    </message>
    <message>
        <source>invite_send_email</source>
        <translation>Send by email</translation>
    </message>
    <message>
        <source>invite_send_list_title</source>
        <translation>Invite by</translation>
    </message>
    <message>
        <source>invite_content_pwd</source>
        <translation>Meeting password:</translation>
    </message>
    <message>
        <source>invite_failed_wechatwork_not_installed</source>
        <translation>WeCom is not installed</translation>
    </message>
    <message>
        <source>invite_failed_qq_not_installed</source>
        <translation>QQ is not installed</translation>
    </message>
    <message>
        <source>invite_failed_dingtalk_not_installed</source>
        <translation>DingTalk is not installed</translation>
    </message>
    <message>
        <source>invite_failed_wechatwork_version_too_low</source>
        <translation>Your WeCom version is too old</translation>
    </message>
    <message>
        <source>invite_failed_qq_version_too_low</source>
        <translation>Your QQ version is too old</translation>
    </message>
    <message>
        <source>invite_failed_dingtalk_version_too_low</source>
        <translation>Your DingTalk version is too old</translation>
    </message>
    <message>
        <source>invite_failed_email_unavailable_alert_title</source>
        <translation>Email not available</translation>
    </message>
    <message>
        <source>invite_failed_email_unavailable_alert_message</source>
        <translation>No email account is set up on this device.</translation>
    </message>
    <message>
        <source>invite_failed_email_unavailable_alert_setting</source>
        <translation>Set up email</translation>
    </message>
    <message>
        <source>invite_content_time</source>
        <translation>Meeting time:</translation>
    </message>
    <message>
        <source>invite_email_conent</source>
        <translation>You are invited to a meeting. The details are below.</translation>
    </message>
    <message>
        <source>create_conference_attendee_search_hint</source>
        <translation>Search by name or phone number</translation>
    </message>
    <message>
        <source>invite_email_list_title</source>
        <translation>Invitees</translation>
    </message>
    <message>
        <source>conference_enterprise_search_tip_no_cellphone</source>
        <translation>Search by name</translation>
    </message>
    <message>
        <source>conference_personal_search_tip_no_cellphone</source>
        <translation>Search by name</translation>
    </message>
    <message>
        <source>conference_enterprise_inner_search_tip</source>
        <translation>Search colleagues by name or phone number</translation>
    </message>
    <message>
        <source>conference_enterprise_inner_search_tip_no_cellphone</source>
        <translation>Search colleagues by name</translation>
    </message>
    <message>
        <source>conference_add_attendee</source>
        <translation>Add participants</translation>
    </message>
    <message>
        <source>conference_add_from_hierarchy</source>
        <translation>From org chart</translation>
    </message>
    <message>
        <source>conference_added_description</source>
        <translation>Added participants</translation>
    </message>
    <message>
        <source>conference_added_placeholder</source>
        <translation>Selected</translation>
    </message>
    <message>
        <source>conference_added_placeholder_p</source>
        <translation>Selected (%1)</translation>
    </message>
    <message>
        <source>conference_advanced_options</source>
        <translation>Advanced options</translation>
    </message>
    <message>
        <source>conference_arrange</source>
        <translation>Schedule meeting</translation>
    </message>
    <message>
        <source>conference_attendee</source>
        <translation>Participants</translation>
    </message>
    <message>
        <source>conference_attendee_default_camera_mic</source>
        <translation>Participants&apos; camera and microphone when joining</translation>
    </message>
    <message>
        <source>conference_attendee_only_myself</source>
        <translation>Only me</translation>
    </message>
    <message>
        <source>conference_attendee_placeholder</source>
        <translation>Add participants</translation>
    </message>
    <message>
        <source>conference_cancel_weekly_failed</source>
        <translation>A weekly meeting cannot be changed back to a single meeting</translation>
    </message>
    <message>
        <source>conference_cancel_weekly_failed_p</source>
        <translation>Only this occurrence is edited, so the weekly repetition cannot be changed</translation>
    </message>
    <message>
        <source>conference_default_title_placeholder</source>
        <translation>My meeting</translation>
    </message>
    <message>
        <source>conference_default_title_placeholder_p</source>
        <translation>%1&apos;s meeting</translation>
    </message>
    <message>
        <source>conference_delete_already</source>
        <translation>The meeting has been deleted</translation>
    </message>
    <message>
        <source>conference_detail_attendee</source>
        <translation>Participants</translation>
    </message>
    <message>
        <source>conference_detail_count</source>
        <translation>Participants</translation>
    </message>
    <message>
        <source>conference_detail_count_p</source>
        <translation>%1 participants</translation>
    </message>
    <message>
        <source>conference_detail_count_one_p</source>
        <translation>%1 participant</translation>
    </message>
    <message>
        <source>conference_detail_delete_all</source>
        <translation>Delete all occurrences</translation>
    </message>
    <message>
        <source>conference_detail_delete_current</source>
        <translation>Delete this occurrence</translation>
    </message>
    <message>
        <source>confereccedetail_tipwindow_radiobtntext_current</source>
        <translation>This occurrence only</translation>
    </message>
    <message>
        <source>conference_detail_delete_non_weekly</source>
        <translation>Delete meeting</translation>
    </message>
    <message>
        <source>conference_detail_edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>conference_detail_edit_all</source>
        <translation>Edit all occurrences</translation>
    </message>
    <message>
        <source>conference_detail_edit_current</source>
        <translation>Edit this occurrence</translation>
    </message>
    <message>
        <source>conference_detail_get_failed</source>
        <translation>The meeting details could not be loaded</translation>
    </message>
    <message>
        <source>conference_detail_host_description_p</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>conference_detail_id</source>
        <translation>Meeting ID</translation>
    </message>
    <message>
        <source>conference_detail_join</source>
        <translation>Join meeting</translation>
    </message>
    <message>
        <source>conference_detail_operate_weekly</source>
        <translation>Weekly meeting: change which ones?</translation>
    </message>
    <message>
        <source>conference_detail_pwd_description_p</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>conference_detail_show_pwd</source>
        <translation>Show password</translation>
    </message>
    <message>
        <source>conference_detail_time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>conference_detail_time_p</source>
        <translation>%1 (%2, weekly)</translation>
    </message>
    <message>
        <source>conference_detail_time_description_p</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>conference_duration</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>conference_duration_placeholder</source>
        <translation>Choose the duration</translation>
    </message>
    <message>
        <source>conference_edit</source>
        <translation>Edit meeting</translation>
    </message>
    <message>
        <source>conference_enterprise_search_tip</source>
        <translation>Search by name or phone number</translation>
    </message>
    <message>
        <source>conference_enterprise_search_tip_p</source>
        <translation>Search by name or phone number</translation>
    </message>
    <message>
        <source>conference_host_default_camera_mic</source>
        <translation>Host&apos;s camera and microphone when joining</translation>
    </message>
    <message>
        <source>conference_id</source>
        <translation>Meeting ID</translation>
    </message>
    <message>
        <source>conference_id_placeholder</source>
        <translation>Meeting ID</translation>
    </message>
    <message>
        <source>conference_id_placeholder_p</source>
        <translation>Meeting ID: %1</translation>
    </message>
    <message>
        <source>conference_topic_placeholder</source>
        <translation>Enter the meeting subject</translation>
    </message>
    <message>
        <source>conference_invite_placeholder</source>
        <translation>You are invited to a meeting</translation>
    </message>
    <message>
        <source>conference_invite_placeholder_p</source>
        <translation>%1 invites you to a meeting</translation>
    </message>
    <message>
        <source>conference_personal_search_tip</source>
        <translation>Search by name or phone number</translation>
    </message>
    <message>
        <source>conference_alreadyselect_p</source>
        <translation>%1 selected</translation>
    </message>
    <message>
        <source>conference_pwd</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>conference_pwd_input_tip</source>
        <translation>Up to 6 digits</translation>
    </message>
    <message>
        <source>conference_save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>conference_search_none_placeholder</source>
        <translation>No matching members</translation>
    </message>
    <message>
        <source>conference_start_time</source>
        <translation>Start time</translation>
    </message>
    <message>
        <source>conference_before_start_time</source>
        <translation>Starts in</translation>
    </message>
    <message>
        <source>conference_before_start_time_threshold</source>
        <translation>Participants can join %1 minutes before the start time</translation>
    </message>
    <message>
        <source>conference_title</source>
        <translation>Subject</translation>
    </message>
    <message>
        <source>conference_title_input_tip</source>
        <translation>Please enter the meeting subject</translation>
    </message>
    <message>
        <source>conference_weekly</source>
        <translation>Weekly</translation>
    </message>
    <message>
        <source>hierarchy_no_member</source>
        <translation>There are no members in this department</translation>
    </message>
    <message>
        <source>invite_description</source>
        <translation>Invite others to join the meeting</translation>
    </message>
    <message>
        <source>invite_failed_wechat_not_installed</source>
        <translation>WeChat is not installed</translation>
    </message>
    <message>
        <source>invite_failed_wechat_version_too_low</source>
        <translation>Your WeChat version is too old</translation>
    </message>
    <message>
        <source>arrange</source>
        <translation>Book</translation>
    </message>
    <message>
        <source>edit_conference_has_start</source>
        <translation>The meeting has already started and cannot be edited</translation>
    </message>
    <message>
        <source>conference_advanced_camera_on</source>
        <translation>Turn on camera</translation>
    </message>
    <message>
        <source>conference_advanced_mic_on</source>
        <translation>Turn on microphone</translation>
    </message>
    <message>
        <source>conference_pwd_empty</source>
        <translation>Please enter a password</translation>
    </message>
    <message>
        <source>invite_failed</source>
        <translation>The invitation could not be sent</translation>
    </message>
    <message>
        <source>conference_date_next_day</source>
        <translation>(next day)</translation>
    </message>
    <message>
        <source>edit_conference_has_ended</source>
        <translation>The meeting has ended and cannot be edited</translation>
    </message>
    <message>
        <source>conference_has_ended</source>
        <translation>The meeting has ended</translation>
    </message>
    <message>
        <source>invite_wechat_friend</source>
        <translation>Invite WeChat friends</translation>
    </message>
    <message>
        <source>confereccedetail_conferenceid_copy</source>
        <translation>Copy meeting ID</translation>
    </message>
    <message>
        <source>choose_board_room</source>
        <translation>Choose a meeting room</translation>
    </message>
    <message>
        <source>board_room_list</source>
        <translation>Meeting rooms</translation>
    </message>
    <message>
        <source>board_room_leisure</source>
        <translation>Available</translation>
    </message>
    <message>
        <source>current_time_no_leisure_room</source>
        <translation>No meeting room is available at this time</translation>
    </message>
    <message>
        <source>can_contain_people_count</source>
        <translation>Capacity</translation>
    </message>
    <message>
        <source>room_occupied</source>
        <translation>Booked</translation>
    </message>
    <message>
        <source>board_room</source>
        <translation>Room</translation>
    </message>
    <message>
        <source>no_board_leisure_room</source>
        <translation>No meeting room is available</translation>
    </message>
    <message>
        <source>leisure_room_people_count</source>
        <translation>Seats</translation>
    </message>
    <message>
        <source>send_conference_invite</source>
        <translation>Send invitation</translation>
    </message>
    <message>
        <source>room_occupied_tip</source>
        <translation>This meeting room is booked at that time</translation>
    </message>
    <message>
        <source>cloud_room_occupied</source>
        <translation>This cloud meeting room is in use</translation>
    </message>
    <message>
        <source>week_confence_no_allow</source>
        <translation>Weekly meetings cannot book a meeting room</translation>
    </message>
    <message>
        <source>only_select_cloud_room</source>
        <translation>Only cloud meeting rooms can be chosen</translation>
    </message>
    <message>
        <source>load_failed_and_click_to_retry</source>
        <translation>Loading failed. Click to retry.</translation>
    </message>
    <message>
        <source>room_occpuied_by_p</source>
        <translation>Booked by %1</translation>
    </message>
    <message>
        <source>room_people_p</source>
        <translation> people</translation>
    </message>
    <message>
        <source>room_option_p</source>
        <translation>Meeting room</translation>
    </message>
    <message>
        <source>no_available_room_p</source>
        <translation>No meeting room available</translation>
    </message>
    <message>
        <source>net_broken_query_room_failed_p</source>
        <translation>The meeting rooms could not be loaded. Please check your connection.</translation>
    </message>
    <message>
        <source>query_room_failed_p</source>
        <translation>The meeting rooms could not be loaded</translation>
    </message>
    <message>
        <source>conference_start_time_invalid</source>
        <translation>The start time has already passed</translation>
    </message>
    <message>
        <source>conference_durarion_invalid</source>
        <translation>Please choose a duration</translation>
    </message>
    <message>
        <source>arrange_conference_succeeded</source>
        <translation>Meeting scheduled</translation>
    </message>
    <message>
        <source>arrange_conference_failed</source>
        <translation>The meeting could not be scheduled</translation>
    </message>
    <message>
        <source>arrange_conference_failed_room_occupied</source>
        <translation>The meeting could not be scheduled: the meeting room is booked</translation>
    </message>
    <message>
        <source>arrange_conference_failed_room_not_existed</source>
        <translation>The meeting could not be scheduled: the meeting room does not exist</translation>
    </message>
    <message>
        <source>get_arrangement_roomlist_error</source>
        <translation>The meeting rooms could not be loaded</translation>
    </message>
    <message>
        <source>get_arrangement_roomlist_net_error</source>
        <translation>The meeting rooms could not be loaded. Please check your connection.</translation>
    </message>
    <message>
        <source>arrange_conference_time_failed</source>
        <translation>The meeting time is not valid</translation>
    </message>
    <message>
        <source>arranging_conference</source>
        <translation>Scheduling...</translation>
    </message>
    <message>
        <source>cancel_arrange_conference_alert_title</source>
        <translation>Discard meeting</translation>
    </message>
    <message>
        <source>cancel_arrange_conference_alert_msg</source>
        <translation>The meeting has not been saved. Do you want to discard it?</translation>
    </message>
    <message>
        <source>start_time_invalid</source>
        <translation>The start time is not valid</translation>
    </message>
    <message>
        <source>dutation_invalid</source>
        <translation>The duration is not valid</translation>
    </message>
    <message>
        <source>edit_conference_unauthorized</source>
        <translation>You are not allowed to edit this meeting</translation>
    </message>
    <message>
        <source>conference_search_noresult</source>
        <translation>No results</translation>
    </message>
    <message>
        <source>edit_succeeded</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>edit_failed</source>
        <translation>The changes could not be saved</translation>
    </message>
    <message>
        <source>edit_failed_inprogress</source>
        <translation>The meeting is in progress and cannot be edited</translation>
    </message>
    <message>
        <source>edit_conference_failed_room_not_existed</source>
        <translation>The changes could not be saved: the meeting room does not exist</translation>
    </message>
    <message>
        <source>edit_failed_canceled</source>
        <translation>The meeting has been cancelled and cannot be edited</translation>
    </message>
    <message>
        <source>cancel_edit_conference_alert_title</source>
        <translation>Discard changes</translation>
    </message>
    <message>
        <source>cancel_edit_conference_alert_msg</source>
        <translation>Your changes have not been saved. Do you want to discard them?</translation>
    </message>
    <message>
        <source>delete_conference_alert_title</source>
        <translation>Delete meeting</translation>
    </message>
    <message>
        <source>delete_conference_alert_msg</source>
        <translation>Do you want to delete this meeting?</translation>
    </message>
    <message>
        <source>delete_conference_unauthorized_alert_title</source>
        <translation>Not allowed</translation>
    </message>
    <message>
        <source>delete_conference_unauthorized_alert_msg</source>
        <translation>You are not allowed to delete this meeting.</translation>
    </message>
    <message>
        <source>delete_conference_failed_started</source>
        <translation>The meeting has started and cannot be deleted</translation>
    </message>
    <message>
        <source>deleting_conference</source>
        <translation>Deleting...</translation>
    </message>
    <message>
        <source>delete_conference_failed</source>
        <translation>The meeting could not be deleted</translation>
    </message>
    <message>
        <source>delete_failed_inprogress</source>
        <translation>The meeting is in progress and cannot be deleted</translation>
    </message>
    <message>
        <source>delete_failed_canceled</source>
        <translation>The meeting has already been cancelled</translation>
    </message>
    <message>
        <source>delete_conference_succeeded</source>
        <translation>Meeting deleted</translation>
    </message>
    <message>
        <source>edit_conference_unauthorized_alert_title</source>
        <translation>Not allowed</translation>
    </message>
    <message>
        <source>edit_conference_unauthorized_alert_msg</source>
        <translation>You are not allowed to edit this meeting.</translation>
    </message>
    <message>
        <source>device_microphone_privacy_title</source>
        <translation>Microphone access</translation>
    </message>
    <message>
        <source>device_camera_privacy_title</source>
        <translation>Camera access</translation>
    </message>
    <message>
        <source>device_privacy_setting_button</source>
        <translation>Open settings</translation>
    </message>
    <message>
        <source>device_camera_privacy_tip_phone</source>
        <translation>Please allow camera access in the phone settings</translation>
    </message>
    <message>
        <source>device_camera_privacy_tip_mac</source>
        <translation>Please allow camera access in System Preferences &gt; Security &amp; Privacy</translation>
    </message>
    <message>
        <source>device_camera_privacy_tip_win</source>
        <translation>Please allow camera access in Settings &gt; Privacy &gt; Camera</translation>
    </message>
    <message>
        <source>device_microphone_privacy_tip_phone</source>
        <translation>Please allow microphone access in the phone settings</translation>
    </message>
    <message>
        <source>device_microphone_privacy_tip_mac</source>
        <translation>Please allow microphone access in System Preferences &gt; Security &amp; Privacy</translation>
    </message>
    <message>
        <source>device_microphone_privacy_tip_win</source>
        <translation>Please allow microphone access in Settings &gt; Privacy &gt; Microphone</translation>
    </message>
    <message>
        <source>device_microphone_empty_tip</source>
        <translation>No microphone found</translation>
    </message>
    <message>
        <source>device_camera_empty_tip</source>
        <translation>No camera found</translation>
    </message>
    <message>
        <source>device_speaker_empty_tip</source>
        <translation>No speaker found</translation>
    </message>
    <message>
        <source>device_rationale_camera</source>
        <translation>The camera is needed for video in meetings</translation>
    </message>
    <message>
        <source>device_rationale_write_calendar</source>
        <translation>Calendar access is needed to add meetings to your calendar</translation>
    </message>
    <message>
        <source>device_rationale_write_external</source>
        <translation>Storage access is needed to save files</translation>
    </message>
    <message>
        <source>record_privacy_title</source>
        <translation>Recording permission</translation>
    </message>
    <message>
        <source>room_window_title_tooltip</source>
        <translation>Meeting information</translation>
    </message>
    <message>
        <source>end_of_conference_p</source>
        <translation>Do you want to leave the meeting or end it for everyone?</translation>
    </message>
    <message>
        <source>end_of_conference</source>
        <translation>End meeting</translation>
    </message>
    <message>
        <source>mac_mic_need_authorization_p</source>
        <translation>Please allow microphone access for this app</translation>
    </message>
    <message>
        <source>mac_camera_need_authorization_p</source>
        <translation>Please allow camera access for this app</translation>
    </message>
    <message>
        <source>mic_open_close_failed_p</source>
        <translation>The microphone could not be switched (error %1)</translation>
    </message>
    <message>
        <source>camera_open_close_failed_p</source>
        <translation>The camera could not be switched (error %1)</translation>
    </message>
    <message>
        <source>speaker_open_close_failed_p</source>
        <translation>The speaker could not be switched (error %1)</translation>
    </message>
    <message>
        <source>toolbar_windows_switch_p</source>
        <translation>Switch windows</translation>
    </message>
    <message>
        <source>joining_conference</source>
        <translation>Joining the meeting...</translation>
    </message>
    <message>
        <source>joining_conference_network_reconnect</source>
        <translation>Reconnecting...</translation>
    </message>
    <message>
        <source>network_connect_failed_pc</source>
        <translation>The network connection failed. Please check your network.</translation>
    </message>
    <message>
        <source>network_connect_failed_mobile_title</source>
        <translation>Connection failed</translation>
    </message>
    <message>
        <source>network_connect_failed_mobile_tips</source>
        <translation>Please check your network and try again.</translation>
    </message>
    <message>
        <source>network_reconnect_succeeded</source>
        <translation>Reconnected</translation>
    </message>
    <message>
        <source>network_reconnect_failed_title</source>
        <translation>Reconnection failed</translation>
    </message>
    <message>
        <source>network_reconnect_failed_tips</source>
        <translation>The connection to the meeting was lost</translation>
    </message>
    <message>
        <source>turn_on_mic</source>
        <translation>Unmute</translation>
    </message>
    <message>
        <source>turn_off_mic</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>turn_on_camera</source>
        <translation>Start video</translation>
    </message>
    <message>
        <source>turn_off_camera</source>
        <translation>Stop video</translation>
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
        <translation>The host has unmuted you</translation>
    </message>
    <message>
        <source>turn_off_mic_by_host</source>
        <translation>The host has muted you</translation>
    </message>
    <message>
        <source>turn_off_camera_by_host</source>
        <translation>The host has stopped your video</translation>
    </message>
    <message>
        <source>not_permission_operate_av_devices</source>
        <translation>The host does not allow you to turn this on</translation>
    </message>
    <message>
        <source>room_network_broken</source>
        <translation>The network is disconnected</translation>
    </message>
    <message>
        <source>start_record</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>end_record_alert_title</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>end_record_alert_tips</source>
        <translation>Do you want to stop recording?</translation>
    </message>
    <message>
        <source>end_record</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>exit_conference_alert_title_stop_record_title</source>
        <translation>Recording in progress</translation>
    </message>
    <message>
        <source>exit_conference_alert_title_stop_record_tips</source>
        <translation>Leaving the meeting stops the recording. Leave anyway?</translation>
    </message>
    <message>
        <source>disk_space_insufficient</source>
        <translation>There is not enough disk space</translation>
    </message>
    <message>
        <source>disk_space_shortage</source>
        <translation>Disk space is running low</translation>
    </message>
    <message>
        <source>title_app_record_request_privileges</source>
        <translation>Recording needs additional permissions</translation>
    </message>
    <message>
        <source>in_exit_fullscreen</source>
        <translation>Exit full screen</translation>
    </message>
    <message>
        <source>turn_on_off_camera</source>
        <translation>Start or stop video</translation>
    </message>
    <message>
        <source>turn_on_off_mic</source>
        <translation>Mute or unmute</translation>
    </message>
    <message>
        <source>exit_conference_alert_title</source>
        <translation>Leave meeting</translation>
    </message>
    <message>
        <source>exit_conference_alert_tips</source>
        <translation>Do you want to leave the meeting?</translation>
    </message>
    <message>
        <source>av_device_lock</source>
        <translation>The device is in use by another program</translation>
    </message>
    <message>
        <source>leave_conference_msg</source>
        <translation>You have left the meeting</translation>
    </message>
    <message>
        <source>network_inaccess</source>
        <translation>No network connection</translation>
    </message>
    <message>
        <source>network_inaccess_description</source>
        <translation>Please check your network settings</translation>
    </message>
    <message>
        <source>room_about_conference_id</source>
        <translation>Meeting ID</translation>
    </message>
    <message>
        <source>toolbar_invite</source>
        <translation>Invite</translation>
    </message>
    <message>
        <source>toolbar_record</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>toolbar_stop_record</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>conference_prepare_failed_title</source>
        <translation>Joining failed</translation>
    </message>
    <message>
        <source>conference_prepare_failed_tips</source>
        <translation>The meeting could not be prepared. Please try again.</translation>
    </message>
    <message>
        <source>conference_prepare_finish_tips</source>
        <translation>You can now take part in the meeting</translation>
    </message>
    <message>
        <source>functional_tips_about_more_btn</source>
        <translation>Find more functions here</translation>
    </message>
    <message>
        <source>conference_end</source>
        <translation>End meeting</translation>
    </message>
    <message>
        <source>invite_attendees</source>
        <translation>Invite participants</translation>
    </message>
    <message>
        <source>conference_link</source>
        <translation>Meeting link</translation>
    </message>
    <message>
        <source>copy_Invite_text</source>
        <translation>Copy invitation</translation>
    </message>
    <message>
        <source>after_the_end_of_title</source>
        <translation>End meeting for all</translation>
    </message>
    <message>
        <source>after_the_end_of_conference</source>
        <translation>The meeting has ended</translation>
    </message>
    <message>
        <source>conference_leave</source>
        <translation>Leave meeting</translation>
    </message>
    <message>
        <source>failure_to_close_the_conference</source>
        <translation>The meeting could not be ended</translation>
    </message>
    <message>
        <source>titlebar_subtitle_start</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>copy_invite_information</source>
        <translation>Copy invitation</translation>
    </message>
    <message>
        <source>play_error</source>
        <translation>Playback error</translation>
    </message>
    <message>
        <source>high_quality</source>
        <translation>Excellent</translation>
    </message>
    <message>
        <source>good</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>medium</source>
        <translation>Fair</translation>
    </message>
    <message>
        <source>bad</source>
        <translation>Poor</translation>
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
        <translation>Start or stop video</translation>
    </message>
    <message>
        <source>microphone_error</source>
        <translation>Microphone error</translation>
    </message>
    <message>
        <source>open_or_close_microphone</source>
        <translation>Mute or unmute</translation>
    </message>
    <message>
        <source>speaker_error</source>
        <translation>Speaker error</translation>
    </message>
    <message>
        <source>open_or_close_speaker</source>
        <translation>Speaker on or off</translation>
    </message>
    <message>
        <source>close_microphone</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>close_speaker</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>open_speaker</source>
        <translation>Unmute</translation>
    </message>
    <message>
        <source>sb_sharing_screen_now_you_can_not_sharing</source>
        <translation> is sharing the screen. You cannot share now.</translation>
    </message>
    <message>
        <source>close_request_when_record_host</source>
        <translation>A recording is in progress. Leaving or ending the meeting stops it. Continue?</translation>
    </message>
    <message>
        <source>close_request_when_record</source>
        <translation>A recording is in progress. Leaving the meeting stops it. Continue?</translation>
    </message>
    <message>
        <source>record_error_occured</source>
        <translation>Recording failed (error %1)</translation>
    </message>
    <message>
        <source>close_record</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>copy_shared_url</source>
        <translation>Copy link</translation>
    </message>
    <message>
        <source>record_add_time_mark</source>
        <translation>Add time mark</translation>
    </message>
    <message>
        <source>turn_on_camera_p</source>
        <translation>Start video</translation>
    </message>
    <message>
        <source>turn_off_camera_p</source>
        <translation>Stop video</translation>
    </message>
    <message>
        <source>turn_on_mic_p</source>
        <translation>Unmute</translation>
    </message>
    <message>
        <source>turn_off_mic_p</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>waiting_text</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>set_assist_host</source>
        <translation>Make assistant</translation>
    </message>
    <message>
        <source>unset_assist_host</source>
        <translation>Remove assistant</translation>
    </message>
    <message>
        <source>member_list_close_camera_p</source>
        <translation>Stop video</translation>
    </message>
    <message>
        <source>member_list_open_camera_p</source>
        <translation>Ask to start video</translation>
    </message>
    <message>
        <source>member_list_set_assis_host_p</source>
        <translation>Make assistant</translation>
    </message>
    <message>
        <source>member_list_unset_assis_host_p</source>
        <translation>Remove assistant</translation>
    </message>
    <message>
        <source>member_list_set_member_waiting_p</source>
        <translation>Move to waiting room</translation>
    </message>
    <message>
        <source>member_list_unset_member_waiting_p</source>
        <translation>Admit to meeting</translation>
    </message>
    <message>
        <source>member_list_set_member_permission_p</source>
        <translation>Let share</translation>
    </message>
    <message>
        <source>member_list_unset_member_permission_p</source>
        <translation>Unshare</translation>
    </message>
    <message>
        <source>member_list_open_microphone_p</source>
        <translation>Unmute</translation>
    </message>
    <message>
        <source>member_list_close_microphone_p</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>member_list_more_p</source>
        <translation>More</translation>
    </message>
    <message>
        <source>meeting_kickout_tips</source>
        <translation>You have been removed from the meeting</translation>
    </message>
    <message>
        <source>member_list_enable_assistant_tips_placeholder</source>
        <translation>A participant is now an assistant</translation>
    </message>
    <message>
        <source>member_list_enable_assistant_tips_failed</source>
        <translation>The assistant role could not be given</translation>
    </message>
    <message>
        <source>member_list_disable_assistant_tips_placeholder</source>
        <translation>A participant is no longer an assistant</translation>
    </message>
    <message>
        <source>member_list_disable_assistant_tips_failed</source>
        <translation>The assistant role could not be taken back</translation>
    </message>
    <message>
        <source>member_list_was_enabled_assistant_tips</source>
        <translation>You are now an assistant</translation>
    </message>
    <message>
        <source>member_list_was_disabled_assistant_tips</source>
        <translation>You are no longer an assistant</translation>
    </message>
    <message>
        <source>member_list_disable_assistant_tips_placeholder_p</source>
        <translation>%1 is no longer an assistant</translation>
    </message>
    <message>
        <source>member_list_enable_assistant_tips_placeholder_p</source>
        <translation>%1 is now an assistant</translation>
    </message>
    <message>
        <source>member_list_name_suffix_self_assist_host</source>
        <translation>(Me, Assistant)</translation>
    </message>
    <message>
        <source>member_list_name_suffix_assist_host</source>
        <translation>(Assistant)</translation>
    </message>
    <message>
        <source>set_assist_host_tips_reach_top_limit</source>
        <translation>The maximum number of assistants has been reached</translation>
    </message>
    <message>
        <source>set_assist_host_tips_reach_top_limit_p</source>
        <translation>At most %1 assistants can be appointed</translation>
    </message>
    <message>
        <source>assist_host</source>
        <translation>Assistant</translation>
    </message>
    <message>
        <source>member_list_enable_conference_waiting_button_title</source>
        <translation>Move to waiting room</translation>
    </message>
    <message>
        <source>member_list_disable_conference_waiting_button_title</source>
        <translation>Admit</translation>
    </message>
    <message>
        <source>member_list_enable_conference_waiting_tips_placeholder</source>
        <translation>A participant was moved to the waiting room</translation>
    </message>
    <message>
        <source>member_list_enable_conference_waiting_tips_placeholder_p</source>
        <translation>%1 was moved to the waiting room</translation>
    </message>
    <message>
        <source>member_list_enable_conference_waiting_tips_failed</source>
        <translation>The waiting room could not be changed</translation>
    </message>
    <message>
        <source>member_list_disable_conference_waiting_tips_placeholder</source>
        <translation>A participant was admitted to the meeting</translation>
    </message>
    <message>
        <source>member_list_disable_conference_waiting_tips_placeholder_p</source>
        <translation>%1 was admitted to the meeting</translation>
    </message>
    <message>
        <source>member_list_disable_conference_waiting_tips_failed</source>
        <translation>The participant could not be admitted</translation>
    </message>
    <message>
        <source>member_list_was_enabled_conference_waiting_tips</source>
        <translation>The host has moved you to the waiting room</translation>
    </message>
    <message>
        <source>member_list_was_disabled_conference_waiting_tips</source>
        <translation>The host has admitted you to the meeting</translation>
    </message>
    <message>
        <source>conference_waiting_view_title</source>
        <translation>Please wait, the host will let you in soon</translation>
    </message>
    <message>
        <source>conference_waiting_view_desc</source>
        <translation>The meeting has a waiting room. You will join when the host admits you.</translation>
    </message>
    <message>
        <source>conference_waiting_view_leave_button_title</source>
        <translation>Leave meeting</translation>
    </message>
    <message>
        <source>chat_disabled_by_host_tips</source>
        <translation>The host has turned off chat</translation>
    </message>
    <message>
        <source>chat_enabled_by_host_tips</source>
        <translation>The host has turned on chat</translation>
    </message>
    <message>
        <source>chat_disable_failed_tips</source>
        <translation>Chat could not be turned off</translation>
    </message>
    <message>
        <source>chat_enable_failed_tips</source>
        <translation>Chat could not be turned on</translation>
    </message>
    <message>
        <source>chat_disable_tips</source>
        <translation>Chat is turned off</translation>
    </message>
    <message>
        <source>chat_enable_tips</source>
        <translation>Chat is turned on</translation>
    </message>
    <message>
        <source>member_list_speaker_disable_p</source>
        <translation>Turn off speaker</translation>
    </message>
    <message>
        <source>member_list_speaker_enable_p</source>
        <translation>Turn on speaker</translation>
    </message>
    <message>
        <source>authorization_granted</source>
        <translation>You may now share</translation>
    </message>
    <message>
        <source>authorization_cancelled</source>
        <translation>Your permission to share was withdrawn</translation>
    </message>
    <message>
        <source>grant_cancel_authorization</source>
        <translation>Withdraw sharing permission</translation>
    </message>
    <message>
        <source>authorize</source>
        <translation>Allow sharing</translation>
    </message>
    <message>
        <source>authorized</source>
        <translation>Sharing allowed</translation>
    </message>
    <message>
        <source>conference_add_all</source>
        <translation>Add all</translation>
    </message>
    <message>
        <source>conference_cancel_add_all</source>
        <translation>Remove all</translation>
    </message>
    <message>
        <source>leave_conference</source>
        <translation>left the meeting</translation>
    </message>
    <message>
        <source>on_kickout</source>
        <translation>You have been removed from the meeting</translation>
    </message>
    <message>
        <source>search_member</source>
        <translation>Search participants</translation>
    </message>
    <message>
        <source>toolbar_discussion</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>toolbar_member</source>
        <translation>Participants</translation>
    </message>
    <message>
        <source>all_attendee_camera_off</source>
        <translation>Everyone&apos;s video has been stopped</translation>
    </message>
    <message>
        <source>all_attendee_camera_off_by_host</source>
        <translation>The host has stopped everyone&apos;s video</translation>
    </message>
    <message>
        <source>all_attendee_not_allow_camera_on_by_host</source>
        <translation>The host does not allow participants to start their video</translation>
    </message>
    <message>
        <source>all_attendee_mic_off</source>
        <translation>Everyone has been muted</translation>
    </message>
    <message>
        <source>all_attendee_mic_off_by_host</source>
        <translation>The host has muted everyone</translation>
    </message>
    <message>
        <source>all_attendee_mic_on</source>
        <translation>Everyone has been asked to unmute</translation>
    </message>
    <message>
        <source>all_attendee_mic_on_by_host</source>
        <translation>The host has asked everyone to unmute</translation>
    </message>
    <message>
        <source>all_attendee_not_allow_mic_on_by_host</source>
        <translation>The host does not allow participants to unmute themselves</translation>
    </message>
    <message>
        <source>control_all_camera_off</source>
        <translation>Stop all video</translation>
    </message>
    <message>
        <source>control_all_mic_off</source>
        <translation>Mute all</translation>
    </message>
    <message>
        <source>control_all_mic_on</source>
        <translation>Unmute all</translation>
    </message>
    <message>
        <source>control_allow_on_camera</source>
        <translation>Participants may start video</translation>
    </message>
    <message>
        <source>control_allow_on_mic</source>
        <translation>Participants may unmute</translation>
    </message>
    <message>
        <source>control_allow_on_chat</source>
        <translation>Allow chat</translation>
    </message>
    <message>
        <source>control_allow_on_chat_enable_tips</source>
        <translation>Chat is allowed</translation>
    </message>
    <message>
        <source>control_allow_on_chat_disable_tips</source>
        <translation>Chat is not allowed</translation>
    </message>
    <message>
        <source>control_allow_on_chat_enable_hover_tips</source>
        <translation>Click to turn off chat for participants</translation>
    </message>
    <message>
        <source>control_allow_on_chat_disable_hover_tips</source>
        <translation>Click to turn on chat for participants</translation>
    </message>
    <message>
        <source>control_confirm_off_all_camera_title</source>
        <translation>Stop all video</translation>
    </message>
    <message>
        <source>control_confirm_off_all_camera_tips</source>
        <translation>Stop the video of all participants?</translation>
    </message>
    <message>
        <source>control_confirm_off_all_mic_title</source>
        <translation>Mute all</translation>
    </message>
    <message>
        <source>control_confirm_off_all_mic_tips</source>
        <translation>Mute all participants?</translation>
    </message>
    <message>
        <source>control_confirm_on_all_mic_title</source>
        <translation>Unmute all</translation>
    </message>
    <message>
        <source>control_confirm_on_all_mic_tips</source>
        <translation>Ask all participants to unmute?</translation>
    </message>
    <message>
        <source>manage_attendee_placeholder</source>
        <translation>Manage participants</translation>
    </message>
    <message>
        <source>manage_attendee</source>
        <translation>Manage participants</translation>
    </message>
    <message>
        <source>role_assistant_placeholder</source>
        <translation>Assistant</translation>
    </message>
    <message>
        <source>role_admin_placeholder</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <source>role_host_placeholder</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>role_me_assistant_placeholder</source>
        <translation>Assistant, Me</translation>
    </message>
    <message>
        <source>role_me_admin_placeholder</source>
        <translation>Administrator, Me</translation>
    </message>
    <message>
        <source>role_me_host_placeholder</source>
        <translation>Host, Me</translation>
    </message>
    <message>
        <source>role_me_placeholder</source>
        <translation>Me</translation>
    </message>
    <message>
        <source>control_all_mic_off_failed</source>
        <translation>Muting everyone failed</translation>
    </message>
    <message>
        <source>control_cancel_allow_on_mic_failed</source>
        <translation>The setting could not be changed</translation>
    </message>
    <message>
        <source>control_allow_on_mic_failed</source>
        <translation>The setting could not be changed</translation>
    </message>
    <message>
        <source>control_all_mic_on_failed</source>
        <translation>Unmuting everyone failed</translation>
    </message>
    <message>
        <source>control_all_camera_off_failed</source>
        <translation>Stopping everyone&apos;s video failed</translation>
    </message>
    <message>
        <source>control_cancel_allow_on_camera_failed</source>
        <translation>The setting could not be changed</translation>
    </message>
    <message>
        <source>control_allow_on_camera_failed</source>
        <translation>The setting could not be changed</translation>
    </message>
    <message>
        <source>control_allow_on_chat_failed</source>
        <translation>Chat could not be allowed</translation>
    </message>
    <message>
        <source>control_cancel_allow_on_chat_failed</source>
        <translation>Chat could not be turned off</translation>
    </message>
    <message>
        <source>name_suffix_self</source>
        <translation>(Me)</translation>
    </message>
    <message>
        <source>name_suffix_self_host</source>
        <translation>(Me, Host)</translation>
    </message>
    <message>
        <source>name_suffix_self_admin</source>
        <translation>(Me, Administrator)</translation>
    </message>
    <message>
        <source>name_suffix_host</source>
        <translation>(Host)</translation>
    </message>
    <message>
        <source>name_suffix_admin</source>
        <translation>(Administrator)</translation>
    </message>
    <message>
        <source>lock_conference</source>
        <translation>Lock meeting</translation>
    </message>
    <message>
        <source>unlock_conference</source>
        <translation>Unlock meeting</translation>
    </message>
    <message>
        <source>lock_conference_toast</source>
        <translation>The meeting is locked. Nobody else can join.</translation>
    </message>
    <message>
        <source>unlock_conference_toast</source>
        <translation>The meeting is unlocked</translation>
    </message>
    <message>
        <source>share_authorization_grant_placeholder</source>
        <translation>A participant may now share</translation>
    </message>
    <message>
        <source>share_authorization_grant_placeholder_p</source>
        <translation>%1 may now share</translation>
    </message>
    <message>
        <source>share_authorization_withdraw_placeholder</source>
        <translation>A participant may no longer share</translation>
    </message>
    <message>
        <source>share_authorization_withdraw_placeholder_p</source>
        <translation>%1 may no longer share</translation>
    </message>
    <message>
        <source>share_authorization_withdrawn</source>
        <translation>Your permission to share was withdrawn</translation>
    </message>
    <message>
        <source>share_authotization_granted</source>
        <translation>You may now share</translation>
    </message>
    <message>
        <source>share_authorization_withdrawn_host_not_allow</source>
        <translation>The host&apos;s permission to share cannot be withdrawn</translation>
    </message>
    <message>
        <source>share_authorization_withdrawn_admin_not_allow</source>
        <translation>The administrator&apos;s permission to share cannot be withdrawn</translation>
    </message>
    <message>
        <source>share_authorization_withdrawn_assistant_host_not_allow</source>
        <translation>The assistant&apos;s permission to share cannot be withdrawn</translation>
    </message>
    <message>
        <source>qaa</source>
        <translation>Q&amp;A</translation>
    </message>
    <message>
        <source>enable_chat_faild</source>
        <translation>Chat could not be turned on</translation>
    </message>
    <message>
        <source>disable_chat_faild</source>
        <translation>Chat could not be turned off</translation>
    </message>
    <message>
        <source>sharing_permissions_disable</source>
        <translation>Sharing is not allowed</translation>
    </message>
    <message>
        <source>sharing_permissions_enable</source>
        <translation>Sharing is allowed</translation>
    </message>
    <message>
        <source>conference_attendees_count_p</source>
        <translation>Participants (%1)</translation>
    </message>
    <message>
        <source>lock_conference_failed</source>
        <translation>The meeting could not be locked</translation>
    </message>
    <message>
        <source>unlock_conference_failed</source>
        <translation>The meeting could not be unlocked</translation>
    </message>
    <message>
        <source>audience_forbidden</source>
        <translation>You are not allowed to do this</translation>
    </message>
    <message>
        <source>forbidden_audience_enter</source>
        <translation>The meeting is locked. Nobody else can join.</translation>
    </message>
    <message>
        <source>send_message_too_long</source>
        <translation>The message is too long</translation>
    </message>
    <message>
        <source>send_message_later</source>
        <translation>You are sending messages too fast. Please wait a moment.</translation>
    </message>
    <message>
        <source>send_message_placeholder</source>
        <translation>Type a message...</translation>
    </message>
    <message>
        <source>send_message_is_empty</source>
        <translation>You cannot send an empty message</translation>
    </message>
    <message>
        <source>system_message</source>
        <translation>System message</translation>
    </message>
    <message>
        <source>chat_new_tag</source>
        <translation>new</translation>
    </message>
    <message>
        <source>host_banned_send</source>
        <translation>The host has turned off chat</translation>
    </message>
    <message>
        <source>memberlist_lock_conference</source>
        <translation>When the meeting is locked, nobody else can join</translation>
    </message>
    <message>
        <source>host_banned_post</source>
        <translation>The host has turned off questions</translation>
    </message>
    <message>
        <source>send_message_trigger</source>
        <translation>Press Enter to send</translation>
    </message>
    <message>
        <source>post_qaa_later</source>
        <translation>You are asking too fast. Please wait a moment.</translation>
    </message>
    <message>
        <source>post_qaa_failed</source>
        <translation>The question could not be sent</translation>
    </message>
    <message>
        <source>answer</source>
        <translation>Answer</translation>
    </message>
    <message>
        <source>meeting_remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>meeting_remove_tips</source>
        <translation>Remove %1 from the meeting?</translation>
    </message>
    <message>
        <source>meeting_remove_failed</source>
        <translation>The participant could not be removed</translation>
    </message>
    <message>
        <source>meeting_removed_already</source>
        <translation>You have been removed from this meeting and cannot join it again</translation>
    </message>
    <message>
        <source>no_user_open_video</source>
        <translation>Nobody has turned on video</translation>
    </message>
    <message>
        <source>sync_layout_start_send</source>
        <translation>Your layout is now shown to everyone</translation>
    </message>
    <message>
        <source>sync_layout_start_recv</source>
        <translation>The host is now showing their layout to everyone</translation>
    </message>
    <message>
        <source>sync_layout_start_failed</source>
        <translation>The layout could not be synchronised</translation>
    </message>
    <message>
        <source>sync_layout_cancel_send</source>
        <translation>You stopped synchronising your layout</translation>
    </message>
    <message>
        <source>sync_layout_cancel_recv</source>
        <translation>The host stopped synchronising the layout</translation>
    </message>
    <message>
        <source>sync_layout_cancel_failed</source>
        <translation>Stopping the layout synchronisation failed</translation>
    </message>
    <message>
        <source>sync_layout_main_send</source>
        <translation>Your layout is shown to everyone</translation>
    </message>
    <message>
        <source>sync_layout_main_recv</source>
        <translation>You are following the host&apos;s layout</translation>
    </message>
    <message>
        <source>sync_layout_switch_send</source>
        <translation>Layout switched for everyone</translation>
    </message>
    <message>
        <source>sync_layout_has_been_sync</source>
        <translation>The layout is synchronised</translation>
    </message>
    <message>
        <source>sync_layout_mode_gallery</source>
        <translation>Gallery</translation>
    </message>
    <message>
        <source>sync_layout_mode_speech</source>
        <translation>Speaker</translation>
    </message>
    <message>
        <source>sync_layout_mode_side_by_side</source>
        <translation>Side by side</translation>
    </message>
    <message>
        <source>sync_layout_mode_embed</source>
        <translation>Embedded</translation>
    </message>
    <message>
        <source>sync_layout_mode_data_only</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>sync_layout_enable_title</source>
        <translation>Sync layout</translation>
    </message>
    <message>
        <source>sync_layout_enable_tips</source>
        <translation>Show your layout to all participants</translation>
    </message>
    <message>
        <source>sync_layout_start_recv_p</source>
        <translation>%1 is now showing their layout to everyone</translation>
    </message>
    <message>
        <source>sync_layout_cancel_recv_p</source>
        <translation>%1 stopped synchronising the layout</translation>
    </message>
    <message>
        <source>sync_layout_embed_no_picture</source>
        <translation>No video to show</translation>
    </message>
    <message>
        <source>sync_layout_embed_speaker_camera_off</source>
        <translation>The speaker&apos;s camera is off</translation>
    </message>
    <message>
        <source>press_esc_key_exit_full_screen</source>
        <translation>Press Esc to exit full screen</translation>
    </message>
    <message>
        <source>surface_menu_only_see_him_p</source>
        <translation>Only watch this participant</translation>
    </message>
    <message>
        <source>surface_menu_cancle_only_see_him_p</source>
        <translation>Watch everyone again</translation>
    </message>
    <message>
        <source>surface_menu_give_permission_p</source>
        <translation>Allow sharing</translation>
    </message>
    <message>
        <source>surface_menu_forbid_permission_p</source>
        <translation>Withdraw sharing permission</translation>
    </message>
    <message>
        <source>surface_menu_set_as_speaker_p</source>
        <translation>Set as main speaker</translation>
    </message>
    <message>
        <source>surface_menu_select_as_speaker_p</source>
        <translation>Choose main speaker</translation>
    </message>
    <message>
        <source>current_using_back_camera</source>
        <translation>Using the back camera</translation>
    </message>
    <message>
        <source>current_using_front_camera</source>
        <translation>Using the front camera</translation>
    </message>
    <message>
        <source>interactive_video</source>
        <translation>Video</translation>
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
        <translation>Back to video</translation>
    </message>
    <message>
        <source>go_to_share_mode</source>
        <translation>Go to shared content</translation>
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
        <translation>No video yet</translation>
    </message>
    <message>
        <source>audio_only_page_title</source>
        <translation>Audio-only mode</translation>
    </message>
    <message>
        <source>videoseats_empty</source>
        <translation>Nobody else is here yet</translation>
    </message>
    <message>
        <source>videoseats_empty_more</source>
        <translation>Invite others to join the meeting</translation>
    </message>
    <message>
        <source>audio_only_page_description</source>
        <translation>Video is turned off to save bandwidth. You can still hear and talk.</translation>
    </message>
    <message>
        <source>audio_only_page_turn_off_title</source>
        <translation>Turn off audio-only mode</translation>
    </message>
    <message>
        <source>audio_only_turn_on_tips</source>
        <translation>Audio-only mode is on</translation>
    </message>
    <message>
        <source>audio_only_turn_on_failed</source>
        <translation>Audio-only mode could not be turned on</translation>
    </message>
    <message>
        <source>audio_only_tag_fluency</source>
        <translation>Smoother</translation>
    </message>
    <message>
        <source>audio_only_tag_traffic</source>
        <translation>Less data</translation>
    </message>
    <message>
        <source>audio_only_switch_title</source>
        <translation>Switch to audio-only mode?</translation>
    </message>
    <message>
        <source>audio_only_switch_tips</source>
        <translation>Your network is poor. Switch to audio-only mode for a smoother meeting?</translation>
    </message>
    <message>
        <source>audio_only_switch_cancel</source>
        <translation>Not now</translation>
    </message>
    <message>
        <source>audio_only_switch_confirm</source>
        <translation>Switch</translation>
    </message>
    <message>
        <source>audio_only_turn_off_tips</source>
        <translation>Audio-only mode is off</translation>
    </message>
    <message>
        <source>audio_only_turn_off_failed</source>
        <translation>Audio-only mode could not be turned off</translation>
    </message>
    <message>
        <source>network_local_bad</source>
        <translation>Your network is poor</translation>
    </message>
    <message>
        <source>network_remote_bad</source>
        <translation>This participant&apos;s network is poor</translation>
    </message>
    <message>
        <source>camera_preview_error</source>
        <translation>The camera preview could not be shown</translation>
    </message>
    <message>
        <source>close_camera</source>
        <translation>Stop video</translation>
    </message>
    <message>
        <source>only_preview</source>
        <translation>Preview only</translation>
    </message>
    <message>
        <source>network_quality_bad_only_audio</source>
        <translation>The network is poor. Only audio is received.</translation>
    </message>
    <message>
        <source>screen_sharing_privacy_title</source>
        <translation>Screen recording permission</translation>
    </message>
    <message>
        <source>window_sharing_privacy_title</source>
        <translation>Window sharing permission</translation>
    </message>
    <message>
        <source>screen_sharing_privacy_tip_mac_p</source>
        <translation>Please allow screen recording for this app in System Preferences &gt; Security &amp; Privacy</translation>
    </message>
    <message>
        <source>window_cover_tip</source>
        <translation>Other windows covering the shared window are shared too</translation>
    </message>
    <message>
        <source>window_sharing_privacy_tip_mac_p</source>
        <translation>Please allow screen recording for this app to share a window</translation>
    </message>
    <message>
        <source>file_closed_multi_share_module_text</source>
        <translation>The shared files have been closed</translation>
    </message>
    <message>
        <source>share_srceen_need_show_normal_p</source>
        <translation>The window to share must not be minimised</translation>
    </message>
    <message>
        <source>share_computer_voice</source>
        <translation>Share computer sound</translation>
    </message>
    <message>
        <source>file_open_warning_free_space_limit</source>
        <translation>There is not enough disk space to open the file</translation>
    </message>
    <message>
        <source>share_computer_voice_info</source>
        <translation>Participants will also hear the sound of your computer</translation>
    </message>
    <message>
        <source>starting_share</source>
        <translation>Starting to share...</translation>
    </message>
    <message>
        <source>start_share_failed</source>
        <translation>Sharing could not be started</translation>
    </message>
    <message>
        <source>ending_share</source>
        <translation>Stopping sharing...</translation>
    </message>
    <message>
        <source>end_share_failed</source>
        <translation>Sharing could not be stopped</translation>
    </message>
    <message>
        <source>make_sure_to_end_sharing</source>
        <translation>Do you want to stop sharing?</translation>
    </message>
    <message>
        <source>open_blank_count_exceed_limit_p</source>
        <translation>At most %1 whiteboards can be open at the same time</translation>
    </message>
    <message>
        <source>is_sharing_module</source>
        <translation>Sharing</translation>
    </message>
    <message>
        <source>guide_begin_sharing</source>
        <translation>Click &quot;Share&quot; to share your screen, a file or a whiteboard</translation>
    </message>
    <message>
        <source>waiting_for_sharing</source>
        <translation>Waiting for content to be shared</translation>
    </message>
    <message>
        <source>await_host_to_come</source>
        <translation>Waiting for the host to join</translation>
    </message>
    <message>
        <source>sharing_media_file_now</source>
        <translation>A media file is being shared</translation>
    </message>
    <message>
        <source>open_media_file</source>
        <translation>Open media file</translation>
    </message>
    <message>
        <source>media_play_beyond_limit</source>
        <translation>At most 3 media files can be shared at the same time</translation>
    </message>
    <message>
        <source>end_current_media_play_and_begin_new_on</source>
        <translation>Stop it and share the new file?</translation>
    </message>
    <message>
        <source>media_play_file_error</source>
        <translation>The media file could not be read</translation>
    </message>
    <message>
        <source>media_play_path_error</source>
        <translation>The media file was not found</translation>
    </message>
    <message>
        <source>media_play_codec_error</source>
        <translation>This media format is not supported</translation>
    </message>
    <message>
        <source>media_play_stream_not_supported</source>
        <translation>This media stream is not supported</translation>
    </message>
    <message>
        <source>media_play_demux_error</source>
        <translation>The media file is damaged</translation>
    </message>
    <message>
        <source>media_play_failed</source>
        <translation>Playback failed</translation>
    </message>
    <message>
        <source>stopped_by_remote</source>
        <translation>Stopped by another participant</translation>
    </message>
    <message>
        <source>sharing_is_paused</source>
        <translation>Sharing is paused</translation>
    </message>
    <message>
        <source>sharing_media_file</source>
        <translation>Sharing a media file</translation>
    </message>
    <message>
        <source>share_desk_av_unsupported</source>
        <translation>You cannot share a media file while you share your screen</translation>
    </message>
    <message>
        <source>start_share_screen</source>
        <translation>Share screen</translation>
    </message>
    <message>
        <source>end_share_screen</source>
        <translation>Stop sharing the screen</translation>
    </message>
    <message>
        <source>sharing_screen</source>
        <translation>Someone is already sharing the screen</translation>
    </message>
    <message>
        <source>share_screen_av_unsupported</source>
        <translation>You cannot share your screen while a media file is shared</translation>
    </message>
    <message>
        <source>operator_failure</source>
        <translation>The operation failed</translation>
    </message>
    <message>
        <source>screen_sharing_interpreted</source>
        <translation>Screen sharing was interrupted</translation>
    </message>
    <message>
        <source>screen_sharing_failure</source>
        <translation>Screen sharing failed</translation>
    </message>
    <message>
        <source>expand_all</source>
        <translation>Show all</translation>
    </message>
    <message>
        <source>only_look_self</source>
        <translation>Show only me</translation>
    </message>
    <message>
        <source>someone_sharing_screen</source>
        <translation>%1 is sharing the screen</translation>
    </message>
    <message>
        <source>waiting_to_share_screen_p</source>
        <translation>Waiting for %1 to share the screen...</translation>
    </message>
    <message>
        <source>make_sure_to_return_to_video_communication</source>
        <translation>%1 is sharing the screen. Do you want to go back to the video view?</translation>
    </message>
    <message>
        <source>screen_share_has_been_exited_p</source>
        <translation>%1 stopped sharing the screen</translation>
    </message>
    <message>
        <source>end_current_media_play_for_sharing_screen</source>
        <translation>The media file being shared will stop when you share your screen. Continue?</translation>
    </message>
    <message>
        <source>make_sure_to_end_other_screen_sharing_p</source>
        <translation>%1 is sharing the screen. Do you want to stop that sharing?</translation>
    </message>
    <message>
        <source>ending_sharing_current_module</source>
        <translation>Stopping sharing...</translation>
    </message>
    <message>
        <source>end_sharing_current_module_failure</source>
        <translation>Sharing could not be stopped</translation>
    </message>
    <message>
        <source>you_have_ended_sharing_module</source>
        <translation>You stopped sharing </translation>
    </message>
    <message>
        <source>current_sharing_media_file_p</source>
        <translation>&quot;%1&quot; is being shared.</translation>
    </message>
    <message>
        <source>screen_share_failure_error_code_p</source>
        <translation>Screen sharing failed (error %1)</translation>
    </message>
    <message>
        <source>monitor_is_disconnected</source>
        <translation>The shared monitor was disconnected. Screen sharing has stopped.</translation>
    </message>
    <message>
        <source>external_monitor_is_disconnected</source>
        <translation>The external monitor was disconnected. Screen sharing has stopped.</translation>
    </message>
    <message>
        <source>screen_resolution_changed</source>
        <translation>The screen resolution changed. Screen sharing has stopped.</translation>
    </message>
    <message>
        <source>screen_sharing_endup_by_others</source>
        <translation>Another participant stopped your screen sharing</translation>
    </message>
    <message>
        <source>pending_stop_screen_share</source>
        <translation>Stopping screen sharing...</translation>
    </message>
    <message>
        <source>begin_sharing</source>
        <translation>Start sharing</translation>
    </message>
    <message>
        <source>your_share_window_is_close_title</source>
        <translation>Shared window closed</translation>
    </message>
    <message>
        <source>your_share_window_is_close</source>
        <translation>The window you shared was closed. Screen sharing has stopped.</translation>
    </message>
    <message>
        <source>share_window_is_minimized_title</source>
        <translation>Shared window minimised</translation>
    </message>
    <message>
        <source>share_window_is_minimized</source>
        <translation>The window you share is minimised. Participants cannot see it.</translation>
    </message>
    <message>
        <source>share_window_cover</source>
        <translation>The shared window is covered by another window</translation>
    </message>
    <message>
        <source>make_sure_to_end_screen_sharing</source>
        <translation>Do you want to stop sharing your screen?</translation>
    </message>
    <message>
        <source>start_screen_sharing_now</source>
        <translation>Share now</translation>
    </message>
    <message>
        <source>screen_sharing_tool_begin</source>
        <translation>Start sharing</translation>
    </message>
    <message>
        <source>thumbnail_regionshare</source>
        <translation>Share a part of the screen</translation>
    </message>
    <message>
        <source>screen_sharing_failure_region_invalid</source>
        <translation>The selected area is too small to share</translation>
    </message>
    <message>
        <source>stop_screen_share</source>
        <translation>Stop sharing</translation>
    </message>
    <message>
        <source>tip_thumbnail_notexist</source>
        <translation>The window no longer exists</translation>
    </message>
    <message>
        <source>share_unstarted</source>
        <translation>Sharing has not started</translation>
    </message>
    <message>
        <source>share_opened_file</source>
        <translation>Share an open file</translation>
    </message>
    <message>
        <source>end_share_opened_file</source>
        <translation>Stop sharing the file</translation>
    </message>
    <message>
        <source>play_pause</source>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>play_fast_forward</source>
        <translation>Fast forward</translation>
    </message>
    <message>
        <source>play_rewind</source>
        <translation>Rewind</translation>
    </message>
    <message>
        <source>await_me_to_share</source>
        <translation>Waiting for me to share</translation>
    </message>
    <message>
        <source>current_page_placeholder</source>
        <translation>Current page</translation>
    </message>
    <message>
        <source>exit_fullscreen</source>
        <translation>Exit full screen</translation>
    </message>
    <message>
        <source>file_load_failed</source>
        <translation>The file could not be loaded</translation>
    </message>
    <message>
        <source>file_opened</source>
        <translation>Opened files</translation>
    </message>
    <message>
        <source>finish_share</source>
        <translation>Stop sharing</translation>
    </message>
    <message>
        <source>fullscreen</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>interactive_demonstration</source>
        <translation>Presentation</translation>
    </message>
    <message>
        <source>media_await_playing</source>
        <translation>Waiting to play</translation>
    </message>
    <message>
        <source>media_pausing</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>module_data_fetch_failed</source>
        <translation>The shared content could not be loaded</translation>
    </message>
    <message>
        <source>module_load_failed</source>
        <translation>Loading failed</translation>
    </message>
    <message>
        <source>module_reload</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>screen</source>
        <translation>Screen</translation>
    </message>
    <message>
        <source>share_await</source>
        <translation>Waiting to share</translation>
    </message>
    <message>
        <source>share_screen_back_placeholder</source>
        <translation>Back to the meeting</translation>
    </message>
    <message>
        <source>share_screen_by_myself</source>
        <translation>You are sharing your screen</translation>
    </message>
    <message>
        <source>share_screen_by_other</source>
        <translation>Someone is sharing the screen</translation>
    </message>
    <message>
        <source>share_screen_ended</source>
        <translation>Screen sharing has ended</translation>
    </message>
    <message>
        <source>share_screen_finish</source>
        <translation>Stop screen sharing</translation>
    </message>
    <message>
        <source>share_screen_finished_by_other</source>
        <translation>The other participant stopped screen sharing</translation>
    </message>
    <message>
        <source>share_screen_placeholder</source>
        <translation>Screen sharing</translation>
    </message>
    <message>
        <source>share_screen_started</source>
        <translation>Screen sharing has started</translation>
    </message>
    <message>
        <source>share_start</source>
        <translation>Start sharing</translation>
    </message>
    <message>
        <source>share_unauthorized</source>
        <translation>You are not allowed to share</translation>
    </message>
    <message>
        <source>turn_page_failed</source>
        <translation>The page could not be turned</translation>
    </message>
    <message>
        <source>whiteboard</source>
        <translation>Whiteboard</translation>
    </message>
    <message>
        <source>whiteboard_cooperation</source>
        <translation>Whiteboard collaboration</translation>
    </message>
    <message>
        <source>whiteboard_create_failed</source>
        <translation>The whiteboard could not be created</translation>
    </message>
    <message>
        <source>whiteboard_create_module_failed</source>
        <translation>The whiteboard could not be shared</translation>
    </message>
    <message>
        <source>whiteboard_fetch_data_failed</source>
        <translation>The whiteboard content could not be loaded</translation>
    </message>
    <message>
        <source>file_opened_video_empty_tips</source>
        <translation>No video</translation>
    </message>
    <message>
        <source>file_opened_count_tips</source>
        <translation>Files opened by participants</translation>
    </message>
    <message>
        <source>file_opened_count_tips_p</source>
        <translation>Participants who have opened the file:</translation>
    </message>
    <message>
        <source>file_opened_finish_tips</source>
        <translation>All participants have opened the file</translation>
    </message>
    <message>
        <source>file_closed_share_module_title</source>
        <translation>File closed</translation>
    </message>
    <message>
        <source>file_closed_share_module_text</source>
        <translation>The shared file has been closed</translation>
    </message>
    <message>
        <source>file_closed_share_module_by_myself_tips</source>
        <translation>You closed the shared file</translation>
    </message>
    <message>
        <source>make_sure_to_end_sharing_current_module</source>
        <translation>Do you want to stop sharing this content?</translation>
    </message>
    <message>
        <source>file_closed_share_module_by_other_tips</source>
        <translation>Another participant closed the shared file</translation>
    </message>
    <message>
        <source>sb_have_ended_sharing_module</source>
        <translation> is no longer shared</translation>
    </message>
    <message>
        <source>file_opened_whiteboard_count_limit_warning</source>
        <translation>The maximum number of whiteboards is already open</translation>
    </message>
    <message>
        <source>file_opened_whiteboard_count_limit_warning_p</source>
        <translation>No more whiteboards can be opened</translation>
    </message>
    <message>
        <source>file_opened_count_limit_warning</source>
        <translation>The maximum number of shared files is already open</translation>
    </message>
    <message>
        <source>file_opened_count_limit_warning_p</source>
        <translation>At most %1 files can be shared at the same time</translation>
    </message>
    <message>
        <source>file_opened_by_other_tips</source>
        <translation>This file was opened by another participant</translation>
    </message>
    <message>
        <source>file_opened_empty_text</source>
        <translation>No files are open</translation>
    </message>
    <message>
        <source>file_opened_other_share_screen_tips</source>
        <translation>Someone else is sharing the screen</translation>
    </message>
    <message>
        <source>back_to_video_mode_altert_title</source>
        <translation>Back to video</translation>
    </message>
    <message>
        <source>back_to_video_mode_altert_text</source>
        <translation>Do you want to go back to the video view?</translation>
    </message>
    <message>
        <source>back_to_video_mode_from_screen_altert_title</source>
        <translation>Back to video</translation>
    </message>
    <message>
        <source>back_to_video_mode_from_screen_altert_text</source>
        <translation>Going back to the video view stops the screen sharing. Continue?</translation>
    </message>
    <message>
        <source>back_to_video_mode_from_screen_altert_text_self</source>
        <translation>Going back to the video view stops your screen sharing. Continue?</translation>
    </message>
    <message>
        <source>meetingRoom_no_permission_tips</source>
        <translation>You are not allowed to share in this meeting</translation>
    </message>
    <message>
        <source>share_screen_version_too_low</source>
        <translation>Your version is too old to share the screen. Please update.</translation>
    </message>
    <message>
        <source>share_screen_device_not_support</source>
        <translation>This device does not support screen sharing</translation>
    </message>
    <message>
        <source>share_screen_ended_button_text</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>share_screen_sharing_share_other_title</source>
        <translation>Share something else</translation>
    </message>
    <message>
        <source>share_screen_sharing_share_other_tips</source>
        <translation>Sharing something else stops the current screen sharing. Continue?</translation>
    </message>
    <message>
        <source>share_screen_ended_tips</source>
        <translation>Your screen sharing has ended</translation>
    </message>
    <message>
        <source>share_screen_ended_others_tips</source>
        <translation>The screen sharing has ended</translation>
    </message>
    <message>
        <source>share_screen_share_in_tips</source>
        <translation>You are sharing your screen</translation>
    </message>
    <message>
        <source>share_screen_resume_permission_tips</source>
        <translation>You may share again</translation>
    </message>
    <message>
        <source>share_screen_other_sharing_tips</source>
        <translation>Another participant is sharing the screen</translation>
    </message>
    <message>
        <source>share_screen_end_sharing_title</source>
        <translation>Stop sharing</translation>
    </message>
    <message>
        <source>share_screen_end_sharing_tips</source>
        <translation>Do you want to stop screen sharing?</translation>
    </message>
    <message>
        <source>share_screen_other_end_sharing_tips</source>
        <translation>Do you want to stop the other participant&apos;s screen sharing?</translation>
    </message>
    <message>
        <source>share_screen_back_video_tips</source>
        <translation>Back to the video view</translation>
    </message>
    <message>
        <source>share_screen_waiting_text</source>
        <translation>Waiting for the shared screen...</translation>
    </message>
    <message>
        <source>share_screen_sharing_by_myself_tips</source>
        <translation>You are sharing your screen</translation>
    </message>
    <message>
        <source>support_file_type</source>
        <translation>Supported file types</translation>
    </message>
    <message>
        <source>share_screen_end_self_sharing_tips</source>
        <translation>Do you want to stop sharing your screen?</translation>
    </message>
    <message>
        <source>screen_share_title</source>
        <translation>Share screen</translation>
    </message>
    <message>
        <source>whiteboard_name</source>
        <translation>Whiteboard</translation>
    </message>
    <message>
        <source>media_play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>volume_adjust</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>canvas_selection</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>toolbar_media_file</source>
        <translation>Media file</translation>
    </message>
    <message>
        <source>make_sure_to_end_sharing_2_p</source>
        <translation>Do you want to stop sharing?</translation>
    </message>
    <message>
        <source>unfold_view_all_p</source>
        <translation>Show all</translation>
    </message>
    <message>
        <source>media_waiting_text</source>
        <translation>Waiting for the media file...</translation>
    </message>
    <message>
        <source>media_waiting_text_p</source>
        <translation>Waiting for the media file shared by %1...</translation>
    </message>
    <message>
        <source>close_whiteboard_tip</source>
        <translation>The whiteboard will be closed for everyone.</translation>
    </message>
    <message>
        <source>close_media_tip</source>
        <translation>The media file will stop for everyone.</translation>
    </message>
    <message>
        <source>close_screen_share_tip</source>
        <translation>The screen sharing will stop for everyone.</translation>
    </message>
    <message>
        <source>close_file_tip</source>
        <translation>The file will be closed for everyone.</translation>
    </message>
    <message>
        <source>sharing_media_to_share_screen</source>
        <translation>Stop sharing the media file and share the screen?</translation>
    </message>
    <message>
        <source>file_cell_tips_transcoding</source>
        <translation>Converting</translation>
    </message>
    <message>
        <source>fill_cell_tips_transcode_fail</source>
        <translation>Conversion failed</translation>
    </message>
    <message>
        <source>file_cell_tips_transcode_fail_click_retry</source>
        <translation>Conversion failed. Click to retry.</translation>
    </message>
    <message>
        <source>file_my_cloud_disk</source>
        <translation>My cloud disk</translation>
    </message>
    <message>
        <source>file_enterprise_cloud_disk</source>
        <translation>Company cloud disk</translation>
    </message>
    <message>
        <source>file_time_today</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>file_time_yestoday</source>
        <translation>Yesterday</translation>
    </message>
    <message>
        <source>file_support_types</source>
        <translation>Supported formats</translation>
    </message>
    <message>
        <source>file_cache</source>
        <translation>Cache</translation>
    </message>
    <message>
        <source>file_save_as</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>file_save_as_succeeded</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>file_save_as_failed</source>
        <translation>The file could not be saved</translation>
    </message>
    <message>
        <source>file_cancel_upload_alert_msg</source>
        <translation>Do you want to cancel the upload?</translation>
    </message>
    <message>
        <source>file_cancel_upload_confirm</source>
        <translation>Cancel upload</translation>
    </message>
    <message>
        <source>file_cancel_upload_cancel</source>
        <translation>Continue uploading</translation>
    </message>
    <message>
        <source>file_cancel_upload_exit_room_alert_msg</source>
        <translation>Files are still uploading. Leaving the meeting cancels the uploads. Leave anyway?</translation>
    </message>
    <message>
        <source>file_cancel_upload_leave_room_alert_msg</source>
        <translation>Files are still uploading. Leaving the meeting cancels the uploads. Leave anyway?</translation>
    </message>
    <message>
        <source>file_cancel_upload_end_room_alert_msg</source>
        <translation>Files are still uploading. Ending the meeting cancels the uploads. End anyway?</translation>
    </message>
    <message>
        <source>file_open_failed_redownload</source>
        <translation>The file could not be opened. Download it again?</translation>
    </message>
    <message>
        <source>file_upload_failed</source>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>file_delete_alert_title</source>
        <translation>Delete file</translation>
    </message>
    <message>
        <source>file_delete_my_file_alert_msg</source>
        <translation>Do you want to delete this file? It cannot be restored.</translation>
    </message>
    <message>
        <source>file_delete_company_file_alert_msg</source>
        <translation>Do you want to delete this file from the company cloud disk? It cannot be restored.</translation>
    </message>
    <message>
        <source>file_deleting</source>
        <translation>Deleting...</translation>
    </message>
    <message>
        <source>file_delete_succeeded</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>file_delete_failed</source>
        <translation>The file could not be deleted</translation>
    </message>
    <message>
        <source>file_select_count</source>
        <translation>Selected</translation>
    </message>
    <message>
        <source>file_select_count_p</source>
        <translation>%1 selected</translation>
    </message>
    <message>
        <source>file_select_all</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>file_deselect_all</source>
        <translation>Deselect all</translation>
    </message>
    <message>
        <source>file_cell_tips_uploading</source>
        <translation>Uploading</translation>
    </message>
    <message>
        <source>file_cell_tips_upload_success</source>
        <translation>Uploaded</translation>
    </message>
    <message>
        <source>file_cell_tips_upload_fail</source>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>file_cell_tips_upload_fail_click_retry</source>
        <translation>Upload failed. Click to retry.</translation>
    </message>
    <message>
        <source>file_cell_tips_caching</source>
        <translation>Caching</translation>
    </message>
    <message>
        <source>file_cell_tips_cache_failed</source>
        <translation>Caching failed</translation>
    </message>
    <message>
        <source>file_cell_tips_cache_failed_deleted</source>
        <translation>Caching failed: the file was deleted</translation>
    </message>
    <message>
        <source>file_cell_tips_open_failed_deleted</source>
        <translation>The file could not be opened: it was deleted</translation>
    </message>
    <message>
        <source>file_open_folder</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>file_btn_folder_create</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>file_folder_create_prefix</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>file_move_to</source>
        <translation>Move to</translation>
    </message>
    <message>
        <source>file_folder_create_left_brackets</source>
        <translation>(</translation>
    </message>
    <message>
        <source>file_folder_create_right_brackets</source>
        <translation>)</translation>
    </message>
    <message>
        <source>file_tips_rename_success</source>
        <translation>Renamed</translation>
    </message>
    <message>
        <source>file_tips_rename_failed</source>
        <translation>Renaming failed</translation>
    </message>
    <message>
        <source>file_tips_folder_create_success</source>
        <translation>Folder created</translation>
    </message>
    <message>
        <source>file_tips_folder_create_failed</source>
        <translation>The folder could not be created</translation>
    </message>
    <message>
        <source>file_open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>file_rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>file_remove</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>file_move_to_target_select</source>
        <translation>Choose the destination folder</translation>
    </message>
    <message>
        <source>file_move_to_failed</source>
        <translation>Moving failed</translation>
    </message>
    <message>
        <source>file_move_to_success</source>
        <translation>Moved</translation>
    </message>
    <message>
        <source>file_extension</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>file_extension_p</source>
        <translation>Supported formats: %1</translation>
    </message>
    <message>
        <source>file_extension_title</source>
        <translation>Supported file formats</translation>
    </message>
    <message>
        <source>file_upload_files</source>
        <translation>Upload files</translation>
    </message>
    <message>
        <source>file_upload_folders</source>
        <translation>Upload folder</translation>
    </message>
    <message>
        <source>file_upload_exceed_limit_count</source>
        <translation>At most 50 files can be uploaded at once</translation>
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
        <translation>Refreshed</translation>
    </message>
    <message>
        <source>file_tips_refresh_failed</source>
        <translation>Refreshing failed</translation>
    </message>
    <message>
        <source>file_tips_refresh_refreshing</source>
        <translation>Refreshing...</translation>
    </message>
    <message>
        <source>file_tips_folder_cannot_modify_uploading</source>
        <translation>The folder cannot be changed while files in it are uploading</translation>
    </message>
    <message>
        <source>file_tips_folder_cannot_modify_uploadFailed</source>
        <translation>The folder cannot be changed while it contains files that are not fully uploaded</translation>
    </message>
    <message>
        <source>file_upload_failed_sheet_limit</source>
        <translation>Upload failed: the spreadsheet has too many sheets</translation>
    </message>
    <message>
        <source>file_upload_failed_file_encrypt</source>
        <translation>Upload failed: the file is password protected</translation>
    </message>
    <message>
        <source>file_upload_failed_file_limit</source>
        <translation>Upload failed: the file is larger than %d MB</translation>
    </message>
    <message>
        <source>file_upload_failed_txt_limit</source>
        <translation>Upload failed: the text file is too large</translation>
    </message>
    <message>
        <source>file_header_name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>file_header_size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>file_header_modification_time</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>file_password_protection</source>
        <translation>The file is password protected</translation>
    </message>
    <message>
        <source>file_txt_size_limit</source>
        <translation>Text files must be smaller than 2 MB</translation>
    </message>
    <message>
        <source>file_excel_sheet_limit</source>
        <translation>Spreadsheets may have at most 10 sheets</translation>
    </message>
    <message>
        <source>file_excel_size_limit</source>
        <translation>The spreadsheet is too large</translation>
    </message>
    <message>
        <source>uploading_file</source>
        <translation>Uploading...</translation>
    </message>
    <message>
        <source>file_existed</source>
        <translation>The file already exists</translation>
    </message>
    <message>
        <source>upload_file_format_unsupported</source>
        <translation>This file format is not supported</translation>
    </message>
    <message>
        <source>upload_file_failed</source>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>delete_file_alert_title</source>
        <translation>Delete file</translation>
    </message>
    <message>
        <source>delete_file_alert_tips</source>
        <translation>Do you want to delete the selected file?</translation>
    </message>
    <message>
        <source>deleting_file</source>
        <translation>Deleting...</translation>
    </message>
    <message>
        <source>delete_file_succeeded</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>delete_file_failed</source>
        <translation>The file could not be deleted</translation>
    </message>
    <message>
        <source>secondary_confirmation_delete_files_p</source>
        <translation>Do you want to delete the selected files?</translation>
    </message>
    <message>
        <source>secondary_confirmation_delete_file_p</source>
        <translation>Do you want to delete this file?</translation>
    </message>
    <message>
        <source>opening_file</source>
        <translation>Opening the file...</translation>
    </message>
    <message>
        <source>open_file_failed</source>
        <translation>The file could not be opened</translation>
    </message>
    <message>
        <source>total_file</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>right_button_upload_file</source>
        <translation>Upload file</translation>
    </message>
    <message>
        <source>delete_chosen_files</source>
        <translation>Delete selected</translation>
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
        <translation>Cancel upload</translation>
    </message>
    <message>
        <source>confirm_to_close_file_title</source>
        <translation>Close file</translation>
    </message>
    <message>
        <source>confirm_to_close_file_tips</source>
        <translation>Do you want to close the file?</translation>
    </message>
    <message>
        <source>confirm_to_delete_file_title</source>
        <translation>Delete file</translation>
    </message>
    <message>
        <source>confirm_to_delete_file_tips</source>
        <translation>Do you want to delete the file?</translation>
    </message>
    <message>
        <source>download_file_failed</source>
        <translation>The file could not be downloaded</translation>
    </message>
    <message>
        <source>file_close_description</source>
        <translation>The file will be closed for everyone</translation>
    </message>
    <message>
        <source>file_closing</source>
        <translation>Closing...</translation>
    </message>
    <message>
        <source>file_delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>file_delete_description</source>
        <translation>The file will be deleted and cannot be restored</translation>
    </message>
    <message>
        <source>file_format_unsupported</source>
        <translation>This file format is not supported</translation>
    </message>
    <message>
        <source>file_get_data_failed</source>
        <translation>The file data could not be loaded</translation>
    </message>
    <message>
        <source>file_get_failed</source>
        <translation>The file could not be loaded</translation>
    </message>
    <message>
        <source>file_loading</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>file_not_existed</source>
        <translation>The file does not exist</translation>
    </message>
    <message>
        <source>file_open_failed</source>
        <translation>The file could not be opened</translation>
    </message>
    <message>
        <source>file_open_failed_p</source>
        <translation>The file could not be opened</translation>
    </message>
    <message>
        <source>file_open_failed_error</source>
        <translation>The file could not be opened because of an error</translation>
    </message>
    <message>
        <source>file_open_unauthorized</source>
        <translation>You are not allowed to open this file</translation>
    </message>
    <message>
        <source>file_unknown_name</source>
        <translation>Unknown file</translation>
    </message>
    <message>
        <source>file_upload_exceed_limit_size</source>
        <translation>The file is too large to upload</translation>
    </message>
    <message>
        <source>file_upload_failed_icloud_unauthorized</source>
        <translation>Upload failed: no access to the file</translation>
    </message>
    <message>
        <source>file_uploading</source>
        <translation>Uploading...</translation>
    </message>
    <message>
        <source>my_file</source>
        <translation>My files</translation>
    </message>
    <message>
        <source>open_folder_failed</source>
        <translation>The folder could not be opened</translation>
    </message>
    <message>
        <source>opened_file</source>
        <translation>Opened file</translation>
    </message>
    <message>
        <source>request_authorization_album</source>
        <translation>Access to your photos is needed</translation>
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
        <translation>The folder could not be uploaded</translation>
    </message>
    <message>
        <source>upload_file_exceed_max_size</source>
        <translation>The file is larger than the upload limit</translation>
    </message>
    <message>
        <source>upload_file_failed_no_access</source>
        <translation>Upload failed: the file cannot be read</translation>
    </message>
    <message>
        <source>upload_picture</source>
        <translation>Upload picture</translation>
    </message>
    <message>
        <source>doc_not_authorized</source>
        <translation>You are not allowed to use this document</translation>
    </message>
    <message>
        <source>upload_file_request_access</source>
        <translation>Access to your files is needed to upload</translation>
    </message>
    <message>
        <source>file_sharing</source>
        <translation>Sharing</translation>
    </message>
    <message>
        <source>file_company_empty</source>
        <translation>The company cloud disk is empty</translation>
    </message>
    <message>
        <source>file_my_file_empty</source>
        <translation>You have no files yet. Upload one to share it in meetings.</translation>
    </message>
    <message>
        <source>word_file</source>
        <translation>Word document</translation>
    </message>
    <message>
        <source>ppt_file</source>
        <translation>Presentation</translation>
    </message>
    <message>
        <source>pdf_file</source>
        <translation>PDF document</translation>
    </message>
    <message>
        <source>image_file</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>excel_file</source>
        <translation>Spreadsheet</translation>
    </message>
    <message>
        <source>txt_file</source>
        <translation>Text file</translation>
    </message>
    <message>
        <source>record_open_folder_when_finished</source>
        <translation>Open the folder when recording ends</translation>
    </message>
    <message>
        <source>system_settings_video_beauty</source>
        <translation>Beauty filter</translation>
    </message>
    <message>
        <source>video_beauty_description</source>
        <translation>Smooth your skin in video</translation>
    </message>
    <message>
        <source>video_beauty_init_failed</source>
        <translation>The beauty filter could not be started</translation>
    </message>
    <message>
        <source>settings_lang_switch_japanese</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>settings_lang_switch_korean</source>
        <translation>한국어</translation>
    </message>
    <message>
        <source>settings_lang_switch_transcn</source>
        <translation>繁體中文</translation>
    </message>
    <message>
        <source>join_meet_setting</source>
        <translation>When joining a meeting</translation>
    </message>
    <message>
        <source>log_uploading</source>
        <translation>Uploading logs...</translation>
    </message>
    <message>
        <source>log_upload_success</source>
        <translation>Logs uploaded</translation>
    </message>
    <message>
        <source>log_upload_fail</source>
        <translation>The logs could not be uploaded</translation>
    </message>
    <message>
        <source>log_upload_fail_p</source>
        <translation>The logs could not be uploaded (error %1)</translation>
    </message>
    <message>
        <source>settings_lang_switch_title</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>settings_lang_switch_chinese</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>settings_lang_switch_english</source>
        <translation>English</translation>
    </message>
    <message>
        <source>settings_lang_switch_dlg_title</source>
        <translation>Change language</translation>
    </message>
    <message>
        <source>settings_lang_switch_dlg_tip</source>
        <translation>The new language takes effect after the app restarts. Restart now?</translation>
    </message>
    <message>
        <source>account_security_settings</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>device_manage_title</source>
        <translation>Signed-in devices</translation>
    </message>
    <message>
        <source>device_manage_tip_p</source>
        <translation>You can sign out devices that you no longer use</translation>
    </message>
    <message>
        <source>device_manage_local_machine</source>
        <translation>This device</translation>
    </message>
    <message>
        <source>device_manage_already_login</source>
        <translation>Signed in</translation>
    </message>
    <message>
        <source>device_manage_offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>device_manager_force_offline</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>device_manager_force_offline_confirm</source>
        <translation>Do you want to sign out this device?</translation>
    </message>
    <message>
        <source>device_manager_kickout_failed</source>
        <translation>The device could not be signed out</translation>
    </message>
    <message>
        <source>device_manage_desktop</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>device_manage_mobile</source>
        <translation>mobile device</translation>
    </message>
    <message>
        <source>device_manage_id_de</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>device_manage_pf_windows</source>
        <translation>Windows</translation>
    </message>
    <message>
        <source>device_manage_pf_mac</source>
        <translation>macOS</translation>
    </message>
    <message>
        <source>device_manage_pf_android</source>
        <translation>Android</translation>
    </message>
    <message>
        <source>device_manage_pf_ios</source>
        <translation>iOS</translation>
    </message>
    <message>
        <source>device_manage_pf_web</source>
        <translation>Web</translation>
    </message>
    <message>
        <source>log_upload_limited</source>
        <translation>Logs were uploaded recently. Please try again later.</translation>
    </message>
    <message>
        <source>open_folder</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>previous_page</source>
        <translation>Prev. page</translation>
    </message>
    <message>
        <source>next_page</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>about_app_name_placeholder</source>
        <translation>RiloVideoConference</translation>
    </message>
    <message>
        <source>about_privacy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>about_terms</source>
        <translation>Terms of Service</translation>
    </message>
    <message>
        <source>brush</source>
        <translation>Pen</translation>
    </message>
    <message>
        <source>camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>clear_cache_done</source>
        <translation>Cache cleared</translation>
    </message>
    <message>
        <source>clear_cache_placeholder</source>
        <translation>Clear the cache</translation>
    </message>
    <message>
        <source>compress_log_file_failed</source>
        <translation>The log files could not be compressed</translation>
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
        <translation>Share the logs to help us find the problem</translation>
    </message>
    <message>
        <source>log_share_failed</source>
        <translation>The logs could not be shared</translation>
    </message>
    <message>
        <source>log_upload</source>
        <translation>Upload logs</translation>
    </message>
    <message>
        <source>log_upload_description</source>
        <translation>Upload the logs to help us find and fix problems</translation>
    </message>
    <message>
        <source>log_upload_failed</source>
        <translation>The logs could not be uploaded</translation>
    </message>
    <message>
        <source>log_uploaded</source>
        <translation>Logs uploaded</translation>
    </message>
    <message>
        <source>marker</source>
        <translation>Highlighter</translation>
    </message>
    <message>
        <source>memory_low_warning</source>
        <translation>The computer is running low on memory</translation>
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
        <translation>Undo</translation>
    </message>
    <message>
        <source>revoke_2</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>screen_share</source>
        <translation>Share screen</translation>
    </message>
    <message>
        <source>sd_card_unavailable</source>
        <translation>The storage is not available</translation>
    </message>
    <message>
        <source>share_screen</source>
        <translation>Screen sharing</translation>
    </message>
    <message>
        <source>speaker</source>
        <translation>Speaker</translation>
    </message>
    <message>
        <source>system_settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>system_settings_clear_cache</source>
        <translation>Clear cache</translation>
    </message>
    <message>
        <source>system_settings_mute_mic_joining</source>
        <translation>Mute my microphone when joining a meeting</translation>
    </message>
    <message>
        <source>system_settings_video_fill</source>
        <translation>Fill the video area</translation>
    </message>
    <message>
        <source>system_settings_video_mirror</source>
        <translation>Mirror my video</translation>
    </message>
    <message>
        <source>system_settings_warning_cellular</source>
        <translation>Warn on mobile data</translation>
    </message>
    <message>
        <source>system_settings_warning_cellular_description</source>
        <translation>Ask before using mobile data in meetings</translation>
    </message>
    <message>
        <source>toolbar_about</source>
        <translation>About</translation>
    </message>
    <message>
        <source>video_fill_description</source>
        <translation>The video fills the whole area and may be cropped</translation>
    </message>
    <message>
        <source>feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>feedback_question_type</source>
        <translation>Type of question</translation>
    </message>
    <message>
        <source>feedback_question_type_hint</source>
        <translation>Please choose the type of question</translation>
    </message>
    <message>
        <source>functional_advice</source>
        <translation>Suggestion</translation>
    </message>
    <message>
        <source>functional_advice_desc</source>
        <translation>Ideas for new or better features</translation>
    </message>
    <message>
        <source>product_experience</source>
        <translation>Usability</translation>
    </message>
    <message>
        <source>product_experience_desc</source>
        <translation>Things that are hard to use or understand</translation>
    </message>
    <message>
        <source>program_failure</source>
        <translation>Fault</translation>
    </message>
    <message>
        <source>program_failure_desc</source>
        <translation>Crashes, errors or things that do not work</translation>
    </message>
    <message>
        <source>feedback_others</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>feedback_others_desc</source>
        <translation>Anything else</translation>
    </message>
    <message>
        <source>feedback_question</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>feedback_question_hint</source>
        <translation>Please describe the problem or suggestion</translation>
    </message>
    <message>
        <source>contact_information</source>
        <translation>Contact</translation>
    </message>
    <message>
        <source>contact_information_hint</source>
        <translation>Phone number or email (optional)</translation>
    </message>
    <message>
        <source>select_question_type_plz</source>
        <translation>Please choose the type of question</translation>
    </message>
    <message>
        <source>thanks_for_your_feedback</source>
        <translation>Thank you for your feedback</translation>
    </message>
    <message>
        <source>submit_failed</source>
        <translation>Submitting failed</translation>
    </message>
    <message>
        <source>save_mode</source>
        <translation>Data saving mode</translation>
    </message>
    <message>
        <source>save_mode_describe</source>
        <translation>Uses less data by lowering the video quality</translation>
    </message>
    <message>
        <source>settings_video_mirror_tip</source>
        <translation>Only you see the mirrored video</translation>
    </message>
    <message>
        <source>join_conference_close_camera</source>
        <translation>Turn off my camera when joining a meeting</translation>
    </message>
    <message>
        <source>default_device</source>
        <translation>Default device</translation>
    </message>
    <message>
        <source>video_settings</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>camera_preview</source>
        <translation>Camera preview</translation>
    </message>
    <message>
        <source>clarity</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>test_stop</source>
        <translation>Stop test</translation>
    </message>
    <message>
        <source>mictest_start</source>
        <translation>Test microphone</translation>
    </message>
    <message>
        <source>audio_settings</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>microphone_autovolume</source>
        <translation>Auto-adjust</translation>
    </message>
    <message>
        <source>speaker_test</source>
        <translation>Test speaker</translation>
    </message>
    <message>
        <source>switch_lang</source>
        <translation>Language</translation>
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
        <translation>Recordings cannot be saved in this folder. Please choose another one.</translation>
    </message>
    <message>
        <source>clearing_cache</source>
        <translation>Clearing the cache...</translation>
    </message>
    <message>
        <source>standard_definition</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>high_definition</source>
        <translation>High</translation>
    </message>
    <message>
        <source>ultra_definition</source>
        <translation>Ultra high</translation>
    </message>
    <message>
        <source>video_quality</source>
        <translation>Video quality</translation>
    </message>
    <message>
        <source>video_quality_sel</source>
        <translation>Video quality</translation>
    </message>
    <message>
        <source>resolution_sel</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>bitrate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>framerate</source>
        <translation>Frame rate</translation>
    </message>
    <message>
        <source>network_quality</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>rtt</source>
        <translation>Round-trip time: </translation>
    </message>
    <message>
        <source>pklostrate</source>
        <translation>Packet loss: </translation>
    </message>
    <message>
        <source>statistics</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>cpu</source>
        <translation>CPU</translation>
    </message>
    <message>
        <source>memory</source>
        <translation>Memory</translation>
    </message>
    <message>
        <source>record_area_msg</source>
        <translation>Choose what to record</translation>
    </message>
    <message>
        <source>record_settings</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>record_area</source>
        <translation>Recording area</translation>
    </message>
    <message>
        <source>record_format</source>
        <translation>Recording format</translation>
    </message>
    <message>
        <source>record_save_as</source>
        <translation>Save recordings in</translation>
    </message>
    <message>
        <source>record_change_path</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>accessibility</source>
        <translation>General</translation>
    </message>
    <message>
        <source>browser_watermark</source>
        <translation>Watermark</translation>
    </message>
    <message>
        <source>screen_mode_select</source>
        <translation>Screen mode</translation>
    </message>
    <message>
        <source>screen_auto_detect</source>
        <translation>Detect automatically</translation>
    </message>
    <message>
        <source>shortcut</source>
        <translation>Hot keys</translation>
    </message>
    <message>
        <source>shortcut_info</source>
        <translation>Hot keys</translation>
    </message>
    <message>
        <source>cache_file</source>
        <translation>Cached files</translation>
    </message>
    <message>
        <source>clear_cache</source>
        <translation>Clear cache</translation>
    </message>
    <message>
        <source>run</source>
        <translation>Start-up</translation>
    </message>
    <message>
        <source>auto_run</source>
        <translation>Start when I sign in</translation>
    </message>
    <message>
        <source>watermark_settings</source>
        <translation>Watermark</translation>
    </message>
    <message>
        <source>edit_watermark</source>
        <translation>Edit watermark</translation>
    </message>
    <message>
        <source>restore_default</source>
        <translation>Restore defaults</translation>
    </message>
    <message>
        <source>screen_single</source>
        <translation>Single screen</translation>
    </message>
    <message>
        <source>screen_double</source>
        <translation>Dual screens</translation>
    </message>
    <message>
        <source>system_desktop</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>software_window</source>
        <translation>Meeting window</translation>
    </message>
    <message>
        <source>first_page</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>last_page</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>text_up</source>
        <translation>↑</translation>
    </message>
    <message>
        <source>text_left</source>
        <translation>←</translation>
    </message>
    <message>
        <source>text_down</source>
        <translation>↓</translation>
    </message>
    <message>
        <source>text_right</source>
        <translation>→</translation>
    </message>
    <message>
        <source>switch_files</source>
        <translation>Switch files</translation>
    </message>
    <message>
        <source>pre_file</source>
        <translation>Previous file</translation>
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
        <translation>Whiteboard</translation>
    </message>
    <message>
        <source>audio_share</source>
        <translation>Sound</translation>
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
        <translation>Back 15 seconds</translation>
    </message>
    <message>
        <source>back_for_15_seconds</source>
        <translation>Forward 15 seconds</translation>
    </message>
    <message>
        <source>pause_or_play</source>
        <translation>Play or pause</translation>
    </message>
    <message>
        <source>exit_screen_share_or_room</source>
        <translation>Stop screen sharing or leave the meeting</translation>
    </message>
    <message>
        <source>channel_name</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>frame_rate</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>code_rate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>packet_loss_rate</source>
        <translation>Loss</translation>
    </message>
    <message>
        <source>col_delay</source>
        <translation>RTT</translation>
    </message>
    <message>
        <source>local</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>audio_sending</source>
        <translation>Audio sent</translation>
    </message>
    <message>
        <source>audio_recving</source>
        <translation>Audio received</translation>
    </message>
    <message>
        <source>video_sending</source>
        <translation>Video sent</translation>
    </message>
    <message>
        <source>video_recving</source>
        <translation>Video received</translation>
    </message>
    <message>
        <source>media_share</source>
        <translation>Media sharing</translation>
    </message>
    <message>
        <source>meeting_part_missing</source>
        <translation>The meeting part of the program could not be loaded. Please install the program again.</translation>
    </message>
    <message>
        <source>meeting_media_missing</source>
        <translation>This meeting runs without sound and pictures: the media part of the program could not be loaded. Please install the program again.</translation>
    </message>
    <message>
        <source>meeting_action_refused</source>
        <translation>The meeting did not accept this: you may not do it now. It was taken back.</translation>
    </message>
    <message>
        <source>conference_server_not_followed</source>
        <translation>This meeting is held on another server of the service that this program may not go to from here. Ask your administrator to list all the servers of the service for this program.</translation>
    </message>
</context>
</TS>
