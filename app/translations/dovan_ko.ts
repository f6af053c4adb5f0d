<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko">
<context>
    <name>dovan</name>
    <message>
        <source>common_refresh</source>
        <translation>새로 고침</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>다시 시도</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>종료</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>unfold</source>
        <translation>펼치기</translation>
    </message>
    <message>
        <source>copy_succeeded</source>
        <translation>복사됨</translation>
    </message>
    <message>
        <source>copy_failed</source>
        <translation>복사 실패</translation>
    </message>
    <message>
        <source>and</source>
        <translation>및</translation>
    </message>
    <message>
        <source>attendee</source>
        <translation>참가자</translation>
    </message>
    <message>
        <source>back</source>
        <translation>뒤로</translation>
    </message>
    <message>
        <source>choose_plz</source>
        <translation>선택하세요</translation>
    </message>
    <message>
        <source>close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>color</source>
        <translation>색상</translation>
    </message>
    <message>
        <source>confirm_modify</source>
        <translation>변경 확인</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>download</source>
        <translation>다운로드</translation>
    </message>
    <message>
        <source>exceed_words</source>
        <translation>글자 수 제한 초과</translation>
    </message>
    <message>
        <source>fail</source>
        <translation>실패</translation>
    </message>
    <message>
        <source>finish</source>
        <translation>완료</translation>
    </message>
    <message>
        <source>host</source>
        <translation>호스트</translation>
    </message>
    <message>
        <source>hour</source>
        <translation>시간</translation>
    </message>
    <message>
        <source>minute_p</source>
        <translation>분</translation>
    </message>
    <message>
        <source>I</source>
        <translation>나</translation>
    </message>
    <message>
        <source>invalid_param</source>
        <translation>잘못된 매개변수</translation>
    </message>
    <message>
        <source>join</source>
        <translation>참가</translation>
    </message>
    <message>
        <source>load_failed</source>
        <translation>불러오기 실패</translation>
    </message>
    <message>
        <source>load_finished</source>
        <translation>불러오기 완료</translation>
    </message>
    <message>
        <source>load_page_failed</source>
        <translation>페이지를 불러올 수 없습니다</translation>
    </message>
    <message>
        <source>login</source>
        <translation>로그인</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>분</translation>
    </message>
    <message>
        <source>next_day</source>
        <translation>다음 날</translation>
    </message>
    <message>
        <source>next_step</source>
        <translation>다음</translation>
    </message>
    <message>
        <source>open_file</source>
        <translation>파일 열기</translation>
    </message>
    <message>
        <source>operation_failed_placeholder</source>
        <translation>작업 실패</translation>
    </message>
    <message>
        <source>option</source>
        <translation>옵션</translation>
    </message>
    <message>
        <source>privacy</source>
        <translation>개인정보 처리방침</translation>
    </message>
    <message>
        <source>pull_down</source>
        <translation>아래로 당기기</translation>
    </message>
    <message>
        <source>refresh_page</source>
        <translation>페이지 새로 고침</translation>
    </message>
    <message>
        <source>refresh_pull_down</source>
        <translation>당겨서 새로 고침</translation>
    </message>
    <message>
        <source>refresh_pull_up</source>
        <translation>위로 당겨 더 보기</translation>
    </message>
    <message>
        <source>refresh_release</source>
        <translation>놓으면 새로 고침</translation>
    </message>
    <message>
        <source>send</source>
        <translation>보내기</translation>
    </message>
    <message>
        <source>setting</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>share</source>
        <translation>공유</translation>
    </message>
    <message>
        <source>skip</source>
        <translation>건너뛰기</translation>
    </message>
    <message>
        <source>terms</source>
        <translation>서비스 약관</translation>
    </message>
    <message>
        <source>text</source>
        <translation>텍스트</translation>
    </message>
    <message>
        <source>word</source>
        <translation>글자</translation>
    </message>
    <message>
        <source>tip</source>
        <translation>알림</translation>
    </message>
    <message>
        <source>unauthorized</source>
        <translation>권한 없음</translation>
    </message>
    <message>
        <source>user_name</source>
        <translation>사용자 이름</translation>
    </message>
    <message>
        <source>user_role</source>
        <translation>역할</translation>
    </message>
    <message>
        <source>admin</source>
        <translation>관리자</translation>
    </message>
    <message>
        <source>i_get_it</source>
        <translation>알겠습니다</translation>
    </message>
    <message>
        <source>search</source>
        <translation>검색</translation>
    </message>
    <message>
        <source>submit</source>
        <translation>제출</translation>
    </message>
    <message>
        <source>off</source>
        <translation>끄기</translation>
    </message>
    <message>
        <source>on</source>
        <translation>켜기</translation>
    </message>
    <message>
        <source>more</source>
        <translation>더 보기</translation>
    </message>
    <message>
        <source>open</source>
        <translation>열기</translation>
    </message>
    <message>
        <source>type</source>
        <translation>유형</translation>
    </message>
    <message>
        <source>name</source>
        <translation>이름</translation>
    </message>
    <message>
        <source>size</source>
        <translation>크기</translation>
    </message>
    <message>
        <source>date</source>
        <translation>날짜</translation>
    </message>
    <message>
        <source>year</source>
        <translation>년</translation>
    </message>
    <message>
        <source>month</source>
        <translation>월</translation>
    </message>
    <message>
        <source>request_again</source>
        <translation>다시 보내기</translation>
    </message>
    <message>
        <source>day</source>
        <translation>일</translation>
    </message>
    <message>
        <source>website</source>
        <translation>웹사이트</translation>
    </message>
    <message>
        <source>invalid</source>
        <translation>유효하지 않음</translation>
    </message>
    <message>
        <source>you</source>
        <translation>나</translation>
    </message>
    <message>
        <source>pause</source>
        <translation>일시 정지</translation>
    </message>
    <message>
        <source>max</source>
        <translation>최대화</translation>
    </message>
    <message>
        <source>restore</source>
        <translation>이전 크기로 복원</translation>
    </message>
    <message>
        <source>minimize</source>
        <translation>최소화</translation>
    </message>
    <message>
        <source>cancel_mute</source>
        <translation>음소거 해제</translation>
    </message>
    <message>
        <source>mute</source>
        <translation>음소거</translation>
    </message>
    <message>
        <source>none</source>
        <translation>없음</translation>
    </message>
    <message>
        <source>cut</source>
        <translation>잘라내기</translation>
    </message>
    <message>
        <source>copy</source>
        <translation>복사</translation>
    </message>
    <message>
        <source>paste</source>
        <translation>붙여넣기</translation>
    </message>
    <message>
        <source>fold</source>
        <translation>접기</translation>
    </message>
    <message>
        <source>symbol_colon</source>
        <translation>: </translation>
    </message>
    <message>
        <source>get_veri_code_p</source>
        <translation>인증 요청</translation>
    </message>
    <message>
        <source>agree_p</source>
        <translation>동의</translation>
    </message>
    <message>
        <source>again_input_p</source>
        <translation>비밀번호 다시 입력</translation>
    </message>
    <message>
        <source>mic_p</source>
        <translation>마이크</translation>
    </message>
    <message>
        <source>month_and_day_p</source>
        <translation>M월 d일</translation>
    </message>
    <message>
        <source>year_and_month_p</source>
        <translation>yyyy년 M월</translation>
    </message>
    <message>
        <source>click_to_retry_p</source>
        <translation>다시 시도</translation>
    </message>
    <message>
        <source>network_failure</source>
        <translation>네트워크 오류입니다. 연결을 확인하세요</translation>
    </message>
    <message>
        <source>saving</source>
        <translation>저장 중...</translation>
    </message>
    <message>
        <source>click_to_retry</source>
        <translation>클릭하여 다시 시도</translation>
    </message>
    <message>
        <source>cancelling</source>
        <translation>취소 중...</translation>
    </message>
    <message>
        <source>conference_monday</source>
        <translation>월요일</translation>
    </message>
    <message>
        <source>conference_tuesday</source>
        <translation>화요일</translation>
    </message>
    <message>
        <source>conference_wednesday</source>
        <translation>수요일</translation>
    </message>
    <message>
        <source>conference_thursday</source>
        <translation>목요일</translation>
    </message>
    <message>
        <source>conference_friday</source>
        <translation>금요일</translation>
    </message>
    <message>
        <source>conference_saturday</source>
        <translation>토요일</translation>
    </message>
    <message>
        <source>conference_sunday</source>
        <translation>일요일</translation>
    </message>
    <message>
        <source>weektitle_monday</source>
        <translation>월</translation>
    </message>
    <message>
        <source>weektitle_tuesday</source>
        <translation>화</translation>
    </message>
    <message>
        <source>weektitle_wednesday</source>
        <translation>수</translation>
    </message>
    <message>
        <source>weektitle_thursday</source>
        <translation>목</translation>
    </message>
    <message>
        <source>weektitle_friday</source>
        <translation>금</translation>
    </message>
    <message>
        <source>weektitle_saturday</source>
        <translation>토</translation>
    </message>
    <message>
        <source>weektitle_sunday</source>
        <translation>일</translation>
    </message>
    <message>
        <source>about_newversion_hint</source>
        <translation>새 버전이 있습니다</translation>
    </message>
    <message>
        <source>upgrade_tips_app_is_running_p</source>
        <translation>Rilo 화상회의가 실행 중입니다. 종료한 후 다시 시도하세요.</translation>
    </message>
    <message>
        <source>upgrade_error_request_ugprade_p</source>
        <translation>업데이트를 확인할 수 없습니다. 잠시 후 다시 시도하세요.</translation>
    </message>
    <message>
        <source>upgrade_error_disk_size_p</source>
        <translation>디스크 공간이 부족합니다.</translation>
    </message>
    <message>
        <source>upgrade_through_package_manager</source>
        <translation>이 클라이언트는 패키지로 설치되었습니다. 시스템의 패키지 관리자로 업데이트하세요.</translation>
    </message>
    <message>
        <source>upgrade_error_download_pkg_error_p</source>
        <translation>업데이트 다운로드에 실패했습니다(오류 %1).</translation>
    </message>
    <message>
        <source>upgrade_error_download_pkg_timeout_p</source>
        <translation>업데이트 다운로드 시간이 초과되었습니다.</translation>
    </message>
    <message>
        <source>upgrade_error_check_upgrade_p</source>
        <translation>업데이트 확인에 실패했습니다(오류 %1).</translation>
    </message>
    <message>
        <source>upgrade_error_parse_response_json_p</source>
        <translation>업데이트 정보를 읽을 수 없습니다.</translation>
    </message>
    <message>
        <source>upgrade_version_is_newest_p</source>
        <translation>이미 최신 버전입니다.</translation>
    </message>
    <message>
        <source>upgrade_error_rollback_failed_p</source>
        <translation>업데이트에 실패했으며 이전 버전으로 복원할 수 없습니다.</translation>
    </message>
    <message>
        <source>upgrade_error_backup_app_p</source>
        <translation>설치된 버전을 백업할 수 없습니다.</translation>
    </message>
    <message>
        <source>upgrade_error_make_temp_dir_p</source>
        <translation>임시 폴더를 만들 수 없습니다.</translation>
    </message>
    <message>
        <source>upgrade_error_hash_compare_p</source>
        <translation>다운로드한 패키지가 손상되었습니다.</translation>
    </message>
    <message>
        <source>upgrade_error_pkg_not_exist_p</source>
        <translation>업데이트 패키지를 찾을 수 없습니다.</translation>
    </message>
    <message>
        <source>upgrade_error_de_compress_p</source>
        <translation>업데이트 패키지의 압축을 풀 수 없습니다.</translation>
    </message>
    <message>
        <source>upgrade_error_dettach_process_p</source>
        <translation>설치 프로그램을 시작할 수 없습니다(오류 %1).</translation>
    </message>
    <message>
        <source>upgrade_error_chmod_upgrade_app_p</source>
        <translation>설치 프로그램에 필요한 권한을 부여할 수 없습니다.</translation>
    </message>
    <message>
        <source>upgrade_error_run_app_process_p</source>
        <translation>업데이트 후 앱을 시작할 수 없습니다.</translation>
    </message>
    <message>
        <source>upgrade_error_upgrade_p</source>
        <translation>업데이트에 실패했습니다(오류 %1).</translation>
    </message>
    <message>
        <source>upgrade_tip_install_process_run_forbid_cancel_p</source>
        <translation>설치 중이므로 취소할 수 없습니다.</translation>
    </message>
    <message>
        <source>upgrade_tips_upgrade_app_is_not_run_as_admin_p</source>
        <translation>업데이트하려면 관리자 권한이 필요합니다. 관리자 권한으로 실행하세요.</translation>
    </message>
    <message>
        <source>upgrade_error_chmod_app_p</source>
        <translation>앱 파일에 필요한 권한을 부여할 수 없습니다(오류 %1).</translation>
    </message>
    <message>
        <source>upgrade_init_error_p</source>
        <translation>업데이트 프로그램을 시작할 수 없습니다. 웹사이트에서 최신 버전을 다운로드하세요.</translation>
    </message>
    <message>
        <source>upgrade_checking_step_p</source>
        <translation>업데이트 확인 중...</translation>
    </message>
    <message>
        <source>upgrade_downloading_step_p</source>
        <translation>다운로드 중...</translation>
    </message>
    <message>
        <source>upgrade_installing_step_p</source>
        <translation>설치 중...</translation>
    </message>
    <message>
        <source>upgrade_install_finished_p</source>
        <translation>업데이트가 설치되었습니다.</translation>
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
        <translation>새 버전이 있습니다. 회의가 끝난 후 설치됩니다.</translation>
    </message>
    <message>
        <source>upgrade_title_ensure_cancel</source>
        <translation>업데이트를 취소할까요?</translation>
    </message>
    <message>
        <source>upgrade_title_ensure_cancel_download</source>
        <translation>다운로드를 취소할까요?</translation>
    </message>
    <message>
        <source>upgrade_title_ensure_cancel_install</source>
        <translation>설치를 취소할까요?</translation>
    </message>
    <message>
        <source>upgrade_tip_ensure_cancel_download</source>
        <translation>다운로드가 중지되고 현재 버전을 계속 사용합니다.</translation>
    </message>
    <message>
        <source>upgrade_tip_ensure_cancel_install</source>
        <translation>설치가 중지되고 현재 버전을 계속 사용합니다.</translation>
    </message>
    <message>
        <source>upgrade_tip_ensure_cancel</source>
        <translation>업데이트가 중지되고 현재 버전을 계속 사용합니다.</translation>
    </message>
    <message>
        <source>about_version</source>
        <translation>버전</translation>
    </message>
    <message>
        <source>new_version_downloading</source>
        <translation>새 버전 다운로드 중...</translation>
    </message>
    <message>
        <source>new_version_downloading_progress_placeholder</source>
        <translation>다운로드 진행률</translation>
    </message>
    <message>
        <source>new_version_placeholder</source>
        <translation>새 버전</translation>
    </message>
    <message>
        <source>new_version_placeholder_p</source>
        <translation>새 버전을 찾았습니다</translation>
    </message>
    <message>
        <source>new_version_force_placeholder_p</source>
        <translation>계속 사용하려면 이 업데이트가 필요합니다.</translation>
    </message>
    <message>
        <source>new_version_update</source>
        <translation>업데이트</translation>
    </message>
    <message>
        <source>new_version_update_failed</source>
        <translation>새 버전을 설치할 수 없습니다</translation>
    </message>
    <message>
        <source>this_version_disable</source>
        <translation>이 버전은 더 이상 지원되지 않습니다</translation>
    </message>
    <message>
        <source>toolbar_version</source>
        <translation>버전</translation>
    </message>
    <message>
        <source>update_failed</source>
        <translation>업데이트 실패</translation>
    </message>
    <message>
        <source>update_failed_description</source>
        <translation>업데이트를 완료할 수 없습니다. 잠시 후 다시 시도하세요.</translation>
    </message>
    <message>
        <source>version_placeholder</source>
        <translation>버전</translation>
    </message>
    <message>
        <source>update_newest</source>
        <translation>최신 버전입니다</translation>
    </message>
    <message>
        <source>update</source>
        <translation>업데이트</translation>
    </message>
    <message>
        <source>update_before_use</source>
        <translation>사용하기 전에 업데이트하세요</translation>
    </message>
    <message>
        <source>cancel_update</source>
        <translation>나중에</translation>
    </message>
    <message>
        <source>update_right_now</source>
        <translation>지금 업데이트</translation>
    </message>
    <message>
        <source>check_update</source>
        <translation>업데이트 확인</translation>
    </message>
    <message>
        <source>cur_ver_too_low</source>
        <translation>현재 버전이 너무 오래되었습니다</translation>
    </message>
    <message>
        <source>cur_ver_too_low_plz</source>
        <translation>현재 버전이 너무 오래되었습니다. 최신 버전으로 업데이트하세요.</translation>
    </message>
    <message>
        <source>download_update</source>
        <translation>업데이트 다운로드</translation>
    </message>
    <message>
        <source>upgrade_check_failed</source>
        <translation>업데이트 확인 실패</translation>
    </message>
    <message>
        <source>upgrade_content</source>
        <translation>새로운 기능</translation>
    </message>
    <message>
        <source>close_other_app_first</source>
        <translation>먼저 실행 중인 다른 프로그램을 닫으세요</translation>
    </message>
    <message>
        <source>title_app_upgrade_request_privileges</source>
        <translation>업데이트하려면 관리자 권한이 필요합니다</translation>
    </message>
    <message>
        <source>version_disable_alert_title</source>
        <translation>지원되지 않는 버전</translation>
    </message>
    <message>
        <source>version_disable_alert_msg</source>
        <translation>이 버전은 더 이상 지원되지 않습니다. 계속 사용하려면 업데이트하세요.</translation>
    </message>
    <message>
        <source>agreement_read_and_agree</source>
        <translation>다음 내용을 읽고 동의합니다:</translation>
    </message>
    <message>
        <source>agreement_error_tip</source>
        <translation>먼저 서비스 약관 및 개인정보 처리방침을 읽고 동의하세요</translation>
    </message>
    <message>
        <source>privacy_dialog_title</source>
        <translation>서비스 약관 및 개인정보 처리방침</translation>
    </message>
    <message>
        <source>privacy_dialog_content</source>
        <translation>앱을 사용하기 전에 서비스 약관과 개인정보 처리방침을 꼼꼼히 읽어 주세요. "동의"를 누르면 이에 동의하고 서비스 이용을 시작합니다.</translation>
    </message>
    <message>
        <source>privacy_dialog_left_btn</source>
        <translation>동의 안 함</translation>
    </message>
    <message>
        <source>privacy_dialog_right_btn</source>
        <translation>동의</translation>
    </message>
    <message>
        <source>privacy_dialog_content_privacy</source>
        <translation>개인정보 처리방침</translation>
    </message>
    <message>
        <source>privacy_dialog_content_terms</source>
        <translation>서비스 약관</translation>
    </message>
    <message>
        <source>account_veirfy</source>
        <translation>계정 인증</translation>
    </message>
    <message>
        <source>account_without_pwd</source>
        <translation>이 계정에는 아직 비밀번호가 없습니다</translation>
    </message>
    <message>
        <source>complete_info</source>
        <translation>정보 입력</translation>
    </message>
    <message>
        <source>complete_info_description</source>
        <translation>가입을 완료하려면 정보를 입력하세요</translation>
    </message>
    <message>
        <source>enterprise_account_not_existed</source>
        <translation>이 기업 계정은 존재하지 않습니다</translation>
    </message>
    <message>
        <source>enterprise_account_not_existed_description</source>
        <translation>관리자에게 문의하세요</translation>
    </message>
    <message>
        <source>find_pwd_mail</source>
        <translation>이메일로 비밀번호 재설정</translation>
    </message>
    <message>
        <source>find_pwd_phone</source>
        <translation>휴대폰 번호로 비밀번호 재설정</translation>
    </message>
    <message>
        <source>find_pwd_via_mail</source>
        <translation>이메일로 재설정</translation>
    </message>
    <message>
        <source>find_pwd_via_mail_user_center</source>
        <translation>이메일 주소로 비밀번호 재설정</translation>
    </message>
    <message>
        <source>find_pwd_via_phone</source>
        <translation>휴대폰 번호로 재설정</translation>
    </message>
    <message>
        <source>find_pwd_via_phone_user_center</source>
        <translation>휴대폰 번호로 비밀번호 재설정</translation>
    </message>
    <message>
        <source>finish_register</source>
        <translation>가입 완료</translation>
    </message>
    <message>
        <source>forget_pwd</source>
        <translation>비밀번호 찾기</translation>
    </message>
    <message>
        <source>input_mail</source>
        <translation>이메일 주소</translation>
    </message>
    <message>
        <source>input_mail_or_mobile</source>
        <translation>휴대폰 번호 또는 이메일</translation>
    </message>
    <message>
        <source>input_mail_verification_code</source>
        <translation>이메일 인증번호</translation>
    </message>
    <message>
        <source>input_verification_code</source>
        <translation>인증번호</translation>
    </message>
    <message>
        <source>input_name</source>
        <translation>이름</translation>
    </message>
    <message>
        <source>input_name_plz</source>
        <translation>이름을 입력하세요</translation>
    </message>
    <message>
        <source>input_new_pwd</source>
        <translation>새 비밀번호</translation>
    </message>
    <message>
        <source>input_new_pwd_again</source>
        <translation>새 비밀번호 다시 입력</translation>
    </message>
    <message>
        <source>input_phone</source>
        <translation>휴대폰 번호</translation>
    </message>
    <message>
        <source>input_phone_or_mail</source>
        <translation>휴대폰 번호 또는 이메일</translation>
    </message>
    <message>
        <source>input_phone_verification_code</source>
        <translation>SMS 인증번호</translation>
    </message>
    <message>
        <source>input_pwd</source>
        <translation>비밀번호</translation>
    </message>
    <message>
        <source>input_pwd_8_16</source>
        <translation>비밀번호(8~16자)</translation>
    </message>
    <message>
        <source>input_pwd_8_16_again</source>
        <translation>비밀번호 다시 입력(8~16자)</translation>
    </message>
    <message>
        <source>input_verification_code_placeholder</source>
        <translation>인증번호를 입력하세요</translation>
    </message>
    <message>
        <source>login_failed_errorcode</source>
        <translation>로그인 실패</translation>
    </message>
    <message>
        <source>login_failed_not_tips</source>
        <translation>로그인에 실패했습니다. 다시 시도하세요</translation>
    </message>
    <message>
        <source>login_not_install_wechat</source>
        <translation>WeChat이 설치되어 있지 않습니다</translation>
    </message>
    <message>
        <source>login_other_ways</source>
        <translation>다른 방법으로 로그인</translation>
    </message>
    <message>
        <source>login_via_account_pwd</source>
        <translation>비밀번호로 로그인</translation>
    </message>
    <message>
        <source>login_via_phone_verification_code</source>
        <translation>SMS 인증번호로 로그인</translation>
    </message>
    <message>
        <source>login_via_verification_code</source>
        <translation>인증번호로 로그인</translation>
    </message>
    <message>
        <source>modify_login_pwd_first</source>
        <translation>먼저 로그인 비밀번호를 변경하세요</translation>
    </message>
    <message>
        <source>account_no_set_pwd_and_verify_mobile</source>
        <translation>이 계정에는 아직 비밀번호가 없습니다. 휴대폰 번호를 인증하고 비밀번호를 설정하세요.</translation>
    </message>
    <message>
        <source>modify_login_pwd_first_detailed</source>
        <translation>계정 보안을 위해 로그인하기 전에 초기 비밀번호를 변경하세요.</translation>
    </message>
    <message>
        <source>name_format_error</source>
        <translation>이름에 사용할 수 없는 문자가 포함되어 있습니다</translation>
    </message>
    <message>
        <source>new_pwd_correct_format</source>
        <translation>영문자와 숫자를 포함한 8~16자</translation>
    </message>
    <message>
        <source>phone_mail_not_consistency</source>
        <translation>휴대폰 번호 또는 이메일이 이 계정과 일치하지 않습니다</translation>
    </message>
    <message>
        <source>phone_unbind</source>
        <translation>이 계정에 연결된 휴대폰 번호가 없습니다</translation>
    </message>
    <message>
        <source>pwd_consistency_description</source>
        <translation>두 비밀번호가 일치하지 않습니다</translation>
    </message>
    <message>
        <source>pwd_correct_format</source>
        <translation>영문자와 숫자를 포함한 8~16자</translation>
    </message>
    <message>
        <source>pwd_error</source>
        <translation>비밀번호가 올바르지 않습니다</translation>
    </message>
    <message>
        <source>quick_join</source>
        <translation>빠른 참가</translation>
    </message>
    <message>
        <source>quick_join_p</source>
        <translation>회의 참가</translation>
    </message>
    <message>
        <source>quick_join_input_conference_id_tip</source>
        <translation>회의 ID를 입력하세요</translation>
    </message>
    <message>
        <source>read_agreed</source>
        <translation>읽고 동의함</translation>
    </message>
    <message>
        <source>register</source>
        <translation>회원가입</translation>
    </message>
    <message>
        <source>register_agreement</source>
        <translation>가입하면 서비스 약관 및 개인정보 처리방침에 동의하는 것으로 간주됩니다</translation>
    </message>
    <message>
        <source>register_agreement_privacy_terms</source>
        <translation>서비스 약관 및 개인정보 처리방침</translation>
    </message>
    <message>
        <source>register_mail</source>
        <translation>이메일로 가입</translation>
    </message>
    <message>
        <source>register_phone</source>
        <translation>휴대폰 번호로 가입</translation>
    </message>
    <message>
        <source>register_via_mail</source>
        <translation>이메일로 가입</translation>
    </message>
    <message>
        <source>register_via_phone</source>
        <translation>휴대폰 번호로 가입</translation>
    </message>
    <message>
        <source>reigister_right_now</source>
        <translation>지금 가입하기</translation>
    </message>
    <message>
        <source>this_account_not_existed</source>
        <translation>존재하지 않는 계정입니다</translation>
    </message>
    <message>
        <source>verification_code_description</source>
        <translation>인증번호가 발송되었습니다</translation>
    </message>
    <message>
        <source>verify_code_had_send</source>
        <translation>인증번호 발송 대상:</translation>
    </message>
    <message>
        <source>veri_code_elapse_seconds</source>
        <translation>다시 보내기</translation>
    </message>
    <message>
        <source>verification_code_get</source>
        <translation>인증 요청</translation>
    </message>
    <message>
        <source>verifing_veri_code</source>
        <translation>인증번호 확인 중...</translation>
    </message>
    <message>
        <source>verification_code_resend</source>
        <translation>인증번호 다시 보내기</translation>
    </message>
    <message>
        <source>verification_code_resend_60</source>
        <translation>60초 후 다시 보내기</translation>
    </message>
    <message>
        <source>verification_code_resend_placeholder</source>
        <translation>인증번호 다시 보내기</translation>
    </message>
    <message>
        <source>login_failed_wechat_not_install</source>
        <translation>로그인 실패: WeChat이 설치되어 있지 않습니다</translation>
    </message>
    <message>
        <source>login_by_phone</source>
        <translation>휴대폰 번호로 로그인</translation>
    </message>
    <message>
        <source>login_by_email</source>
        <translation>이메일로 로그인</translation>
    </message>
    <message>
        <source>verify_code</source>
        <translation>인증번호</translation>
    </message>
    <message>
        <source>login_by_account</source>
        <translation>로그인</translation>
    </message>
    <message>
        <source>verify_account</source>
        <translation>계정 인증</translation>
    </message>
    <message>
        <source>reset_password</source>
        <translation>비밀번호 재설정</translation>
    </message>
    <message>
        <source>select_region</source>
        <translation>국가 또는 지역 선택</translation>
    </message>
    <message>
        <source>auto_login</source>
        <translation>자동 로그인</translation>
    </message>
    <message>
        <source>no_account</source>
        <translation>계정이 없으신가요?</translation>
    </message>
    <message>
        <source>mail_is_empty</source>
        <translation>이메일 주소를 입력하세요</translation>
    </message>
    <message>
        <source>input_user_name</source>
        <translation>사용자 이름을 입력하세요</translation>
    </message>
    <message>
        <source>wechat_login</source>
        <translation>WeChat으로 로그인</translation>
    </message>
    <message>
        <source>please_scan_qrcode</source>
        <translation>WeChat으로 QR 코드를 스캔하여 로그인하세요</translation>
    </message>
    <message>
        <source>scan_success</source>
        <translation>스캔했습니다. 휴대폰에서 확인하세요.</translation>
    </message>
    <message>
        <source>wechat_click_ok</source>
        <translation>WeChat에서 "확인"을 눌러 로그인하세요</translation>
    </message>
    <message>
        <source>cancel_login</source>
        <translation>로그인 취소</translation>
    </message>
    <message>
        <source>wechat_login_cancel</source>
        <translation>WeChat 로그인이 취소되었습니다</translation>
    </message>
    <message>
        <source>forget_passwd_p</source>
        <translation>비밀번호를 잊으셨나요?</translation>
    </message>
    <message>
        <source>phone_veri_login_p</source>
        <translation>SMS 인증번호로 로그인</translation>
    </message>
    <message>
        <source>veri_phone_p</source>
        <translation>휴대폰 번호 인증</translation>
    </message>
    <message>
        <source>veri_email_p</source>
        <translation>이메일 인증</translation>
    </message>
    <message>
        <source>phone_register_p</source>
        <translation>휴대폰 번호로 가입</translation>
    </message>
    <message>
        <source>register_with_mail_p</source>
        <translation>이메일로 가입하기</translation>
    </message>
    <message>
        <source>mail_register_p</source>
        <translation>이메일로 가입</translation>
    </message>
    <message>
        <source>register_with_phone_p</source>
        <translation>휴대폰 번호로 가입하기</translation>
    </message>
    <message>
        <source>back_password_email_p</source>
        <translation>이메일로 재설정하기</translation>
    </message>
    <message>
        <source>back_password_phone_p</source>
        <translation>휴대폰 번호로</translation>
    </message>
    <message>
        <source>login_invalid_alert_title</source>
        <translation>로그아웃됨</translation>
    </message>
    <message>
        <source>login_invalid_alert_msg</source>
        <translation>로그인이 만료되었습니다. 다시 로그인하세요.</translation>
    </message>
    <message>
        <source>account_forbidden_alert_title</source>
        <translation>계정 사용 중지됨</translation>
    </message>
    <message>
        <source>account_forbidden_alert_msg</source>
        <translation>이 계정은 사용 중지되었습니다. 관리자에게 문의하세요.</translation>
    </message>
    <message>
        <source>account_format_error</source>
        <translation>올바른 휴대폰 번호 또는 이메일 주소를 입력하세요</translation>
    </message>
    <message>
        <source>pwd_length_error</source>
        <translation>비밀번호는 8~16자여야 합니다</translation>
    </message>
    <message>
        <source>phone_unregistered</source>
        <translation>가입되지 않은 휴대폰 번호입니다</translation>
    </message>
    <message>
        <source>mail_unregistered</source>
        <translation>가입되지 않은 이메일 주소입니다</translation>
    </message>
    <message>
        <source>account_or_pwd_error</source>
        <translation>계정 또는 비밀번호가 올바르지 않습니다</translation>
    </message>
    <message>
        <source>user_inactivated</source>
        <translation>아직 활성화되지 않은 계정입니다</translation>
    </message>
    <message>
        <source>pwd_format_error</source>
        <translation>비밀번호는 영문자와 숫자를 포함한 8~16자여야 합니다</translation>
    </message>
    <message>
        <source>pwd_inconsistent</source>
        <translation>두 비밀번호가 일치하지 않습니다</translation>
    </message>
    <message>
        <source>account_disable</source>
        <translation>사용 중지된 계정입니다</translation>
    </message>
    <message>
        <source>account_frozen</source>
        <translation>동결된 계정입니다</translation>
    </message>
    <message>
        <source>phone_format_error</source>
        <translation>올바른 휴대폰 번호를 입력하세요</translation>
    </message>
    <message>
        <source>phone_empty</source>
        <translation>휴대폰 번호를 입력하세요</translation>
    </message>
    <message>
        <source>verification_code_error</source>
        <translation>인증번호가 올바르지 않습니다</translation>
    </message>
    <message>
        <source>operation_too_frequent</source>
        <translation>시도 횟수가 너무 많습니다. 잠시 후 다시 시도하세요.</translation>
    </message>
    <message>
        <source>verificaion_code_timeout</source>
        <translation>인증번호가 만료되었습니다</translation>
    </message>
    <message>
        <source>verification_code_sent_failed</source>
        <translation>인증번호를 보낼 수 없습니다</translation>
    </message>
    <message>
        <source>verifcation_code_sending</source>
        <translation>인증번호 보내는 중...</translation>
    </message>
    <message>
        <source>phone_binded_already</source>
        <translation>이 휴대폰 번호는 이미 다른 계정에 연결되어 있습니다</translation>
    </message>
    <message>
        <source>login_failed</source>
        <translation>로그인 실패</translation>
    </message>
    <message>
        <source>logining</source>
        <translation>로그인 중...</translation>
    </message>
    <message>
        <source>mail_format_error</source>
        <translation>올바른 이메일 주소를 입력하세요</translation>
    </message>
    <message>
        <source>phone_registered_already</source>
        <translation>이미 가입된 휴대폰 번호입니다</translation>
    </message>
    <message>
        <source>mail_registered_already</source>
        <translation>이미 가입된 이메일 주소입니다</translation>
    </message>
    <message>
        <source>register_succeeded</source>
        <translation>가입 완료</translation>
    </message>
    <message>
        <source>register_failed</source>
        <translation>가입 실패</translation>
    </message>
    <message>
        <source>registering</source>
        <translation>가입 중...</translation>
    </message>
    <message>
        <source>immediately_verify</source>
        <translation>지금 인증</translation>
    </message>
    <message>
        <source>modify_succeeded</source>
        <translation>변경 완료</translation>
    </message>
    <message>
        <source>modify_failed</source>
        <translation>변경 실패</translation>
    </message>
    <message>
        <source>verify_the_phone</source>
        <translation>휴대폰 번호 인증</translation>
    </message>
    <message>
        <source>validation_email</source>
        <translation>이메일 인증</translation>
    </message>
    <message>
        <source>old_pwd_verify_timeout</source>
        <translation>이전 비밀번호 인증이 만료되었습니다. 다시 인증하세요.</translation>
    </message>
    <message>
        <source>trade_flow_tip_title</source>
        <translation>내역 안내</translation>
    </message>
    <message>
        <source>trade_flow_tips_p</source>
        <translation>최근 12개월의 거래만 표시됩니다.</translation>
    </message>
    <message>
        <source>trade_flow_tips_mobile</source>
        <translation>최근 12개월의 거래만 표시됩니다.</translation>
    </message>
    <message>
        <source>iap_purchase_recover_fail</source>
        <translation>구매 내역을 복원할 수 없습니다</translation>
    </message>
    <message>
        <source>iap_purchase_personal_only</source>
        <translation>개인 계정만 여기에서 요금제를 구매할 수 있습니다</translation>
    </message>
    <message>
        <source>iap_purchase_fail</source>
        <translation>구매 실패</translation>
    </message>
    <message>
        <source>iap_left_time</source>
        <translation>남은 시간</translation>
    </message>
    <message>
        <source>iap_charge</source>
        <translation>충전</translation>
    </message>
    <message>
        <source>iap_transaction_details</source>
        <translation>거래 내역</translation>
    </message>
    <message>
        <source>iap_question_answer</source>
        <translation>자주 묻는 질문</translation>
    </message>
    <message>
        <source>iap_purchase_not_authorize</source>
        <translation>구매 권한이 없습니다</translation>
    </message>
    <message>
        <source>iap_account_left_time_unit</source>
        <translation>분</translation>
    </message>
    <message>
        <source>iap_account_left_time</source>
        <translation>남은 회의 시간</translation>
    </message>
    <message>
        <source>iap_purchase_money_unit</source>
        <translation>위안</translation>
    </message>
    <message>
        <source>iap_purchase_button_title</source>
        <translation>지금 구매</translation>
    </message>
    <message>
        <source>iap_purchase_agreement</source>
        <translation>결제하면 구매 약관에 동의하는 것으로 간주됩니다</translation>
    </message>
    <message>
        <source>iap_purchase_agreement_privacy_terms</source>
        <translation>구매 약관</translation>
    </message>
    <message>
        <source>iap_purchase_instructions_title</source>
        <translation>구매 안내</translation>
    </message>
    <message>
        <source>iap_purchase_success</source>
        <translation>구매 완료</translation>
    </message>
    <message>
        <source>iap_purchase_cancel</source>
        <translation>구매가 취소되었습니다</translation>
    </message>
    <message>
        <source>iap_con_duration_update</source>
        <translation>회의 시간이 업데이트되었습니다</translation>
    </message>
    <message>
        <source>iap_con_duration_update_limit</source>
        <translation>회의 시간이 한도에 도달했습니다</translation>
    </message>
    <message>
        <source>iap_gift_duration</source>
        <translation>보너스 시간</translation>
    </message>
    <message>
        <source>iap_price_rmb</source>
        <translation>위안</translation>
    </message>
    <message>
        <source>iap_purchase_not_support_nonbaseversion</source>
        <translation>기본 버전에서만 요금제를 구매할 수 있습니다</translation>
    </message>
    <message>
        <source>iap_transaction_details_new_user_gift</source>
        <translation>신규 사용자 보너스</translation>
    </message>
    <message>
        <source>iap_transaction_details_old_user_gift</source>
        <translation>기존 사용자 보너스</translation>
    </message>
    <message>
        <source>iap_transaction_details_charge</source>
        <translation>충전</translation>
    </message>
    <message>
        <source>iap_purchase_desc_click_here</source>
        <translation>여기를 클릭</translation>
    </message>
    <message>
        <source>iap_create_order_fail</source>
        <translation>주문을 생성할 수 없습니다</translation>
    </message>
    <message>
        <source>pay_error_net_broken</source>
        <translation>네트워크를 사용할 수 없습니다. 연결을 확인하세요.</translation>
    </message>
    <message>
        <source>pay_qrcode_invaild_p</source>
        <translation>QR 코드가 만료되었습니다. 새로 고침하세요.</translation>
    </message>
    <message>
        <source>pay_faild</source>
        <translation>결제 실패</translation>
    </message>
    <message>
        <source>pay_success</source>
        <translation>결제 완료</translation>
    </message>
    <message>
        <source>pay_price_p</source>
        <translation>%1위안</translation>
    </message>
    <message>
        <source>pay_gift_duration_p</source>
        <translation>보너스 +%1분</translation>
    </message>
    <message>
        <source>pay_qrcode_type</source>
        <translation>WeChat으로 스캔하여 결제</translation>
    </message>
    <message>
        <source>pay_a_quarter_vaild</source>
        <translation>3개월간 유효</translation>
    </message>
    <message>
        <source>tradeflow_register_gift</source>
        <translation>가입 보너스: %1분</translation>
    </message>
    <message>
        <source>tradeflow_olduser_gift</source>
        <translation>기존 사용자 보너스: %1분</translation>
    </message>
    <message>
        <source>pay_recharge_time</source>
        <translation>회의 시간</translation>
    </message>
    <message>
        <source>pay_amount_of_payment</source>
        <translation>결제 금액</translation>
    </message>
    <message>
        <source>pay_agree</source>
        <translation>다음에 동의합니다:</translation>
    </message>
    <message>
        <source>pay_confirm</source>
        <translation>결제 확인</translation>
    </message>
    <message>
        <source>pay_error_invaild_edition</source>
        <translation>이 요금제는 현재 버전에서 사용할 수 없습니다</translation>
    </message>
    <message>
        <source>pay_transcation_error_network</source>
        <translation>거래 내역을 불러올 수 없습니다. 연결을 확인하세요.</translation>
    </message>
    <message>
        <source>pay_type</source>
        <translation>결제 수단</translation>
    </message>
    <message>
        <source>pay_description_p</source>
        <translation>구매 안내:%1구매한 회의 시간은 3개월간 유효합니다.%2구매한 회의 시간은 환불되지 않습니다.%3보너스 시간이 먼저 사용됩니다.</translation>
    </message>
    <message>
        <source>bind_phone_fail</source>
        <translation>휴대폰 번호를 연결할 수 없습니다</translation>
    </message>
    <message>
        <source>bind_phone_fail_binded</source>
        <translation>이 휴대폰 번호는 이미 다른 계정에 연결되어 있습니다</translation>
    </message>
    <message>
        <source>bind_phone_for_security</source>
        <translation>계정 보안을 위해 휴대폰 번호를 연결하세요</translation>
    </message>
    <message>
        <source>user_center_account_left_time</source>
        <translation>남은 회의 시간</translation>
    </message>
    <message>
        <source>trade_record_fetch_fail_network_bad</source>
        <translation>거래 내역을 불러올 수 없습니다. 연결을 확인하세요.</translation>
    </message>
    <message>
        <source>iap_product_fetch_fail_network_bad</source>
        <translation>요금제를 불러올 수 없습니다. 연결을 확인하세요.</translation>
    </message>
    <message>
        <source>bind_agreement</source>
        <translation>연결하면 서비스 약관 및 개인정보 처리방침에 동의하는 것으로 간주됩니다</translation>
    </message>
    <message>
        <source>bind_agreement_privacy_terms</source>
        <translation>서비스 약관 및 개인정보 처리방침</translation>
    </message>
    <message>
        <source>bind_phone</source>
        <translation>휴대폰 번호 연결</translation>
    </message>
    <message>
        <source>company_await_approval</source>
        <translation>승인 대기 중</translation>
    </message>
    <message>
        <source>company_cancel_apply</source>
        <translation>신청 철회</translation>
    </message>
    <message>
        <source>company_cancel_apply_failed</source>
        <translation>신청을 철회할 수 없습니다</translation>
    </message>
    <message>
        <source>company_enterprise</source>
        <translation>엔터프라이즈 버전</translation>
    </message>
    <message>
        <source>company_enterprise_to_personal_p</source>
        <translation>더 이상 "%1"의 구성원이 아닙니다. 계정이 개인 버전으로 변경되었습니다.</translation>
    </message>
    <message>
        <source>company_info</source>
        <translation>회사</translation>
    </message>
    <message>
        <source>company_join</source>
        <translation>회사 가입</translation>
    </message>
    <message>
        <source>company_join_description</source>
        <translation>가입을 신청하려면 회사 전체 이름을 입력하세요</translation>
    </message>
    <message>
        <source>company_join_input_name</source>
        <translation>회사 이름</translation>
    </message>
    <message>
        <source>company_join_others</source>
        <translation>다른 회사 가입</translation>
    </message>
    <message>
        <source>company_personal</source>
        <translation>개인 버전</translation>
    </message>
    <message>
        <source>company_professional</source>
        <translation>프로 버전</translation>
    </message>
    <message>
        <source>enterprise_edition</source>
        <translation>엔터프라이즈 버전</translation>
    </message>
    <message>
        <source>company_more_version</source>
        <translation>버전 비교</translation>
    </message>
    <message>
        <source>company_personal_to_enterprise_p</source>
        <translation>"%1"에 가입했습니다. 계정이 %2(으)로 변경되었습니다.</translation>
    </message>
    <message>
        <source>company_quit_description</source>
        <translation>회사를 나가면 더 이상 해당 회사의 회의 리소스를 사용할 수 없습니다.</translation>
    </message>
    <message>
        <source>org_bind_change_only_biz_yes_p</source>
        <translation>"%1"에 가입하여 계정이 %2(으)로 변경되었습니다. 다시 로그인하세요.</translation>
    </message>
    <message>
        <source>company_reapply</source>
        <translation>다시 신청</translation>
    </message>
    <message>
        <source>company_rejected_description</source>
        <translation>신청이 거절되었습니다. 다시 신청할 수 있습니다.</translation>
    </message>
    <message>
        <source>company_version_changed_placeholder</source>
        <translation>버전이 변경되었습니다</translation>
    </message>
    <message>
        <source>compnay_rejected</source>
        <translation>신청 거절됨</translation>
    </message>
    <message>
        <source>company_action_join</source>
        <translation>가입</translation>
    </message>
    <message>
        <source>modify_name</source>
        <translation>이름 변경</translation>
    </message>
    <message>
        <source>modify_pwd</source>
        <translation>비밀번호 변경</translation>
    </message>
    <message>
        <source>modify_pwd_description</source>
        <translation>로그인 비밀번호를 변경합니다</translation>
    </message>
    <message>
        <source>modify_pwd_forget_old_pwd</source>
        <translation>이전 비밀번호를 잊으셨나요?</translation>
    </message>
    <message>
        <source>modify_pwd_input_old_pwd</source>
        <translation>이전 비밀번호</translation>
    </message>
    <message>
        <source>modify_pwd_input_old_pwd_plz</source>
        <translation>이전 비밀번호를 입력하세요</translation>
    </message>
    <message>
        <source>modify_pwd_new_pwd_description</source>
        <translation>영문자와 숫자를 포함한 8~16자</translation>
    </message>
    <message>
        <source>modify_pwd_set_new_pwd</source>
        <translation>새 비밀번호 설정</translation>
    </message>
    <message>
        <source>modify_pwd_verify_old_pwd_description</source>
        <translation>먼저 이전 비밀번호를 인증하세요</translation>
    </message>
    <message>
        <source>modify_user_info_failed_acitivated</source>
        <translation>정보를 변경할 수 없습니다: 계정이 활성화되지 않았습니다</translation>
    </message>
    <message>
        <source>password</source>
        <translation>비밀번호</translation>
    </message>
    <message>
        <source>company_action_remove</source>
        <translation>나가기</translation>
    </message>
    <message>
        <source>user_center</source>
        <translation>내 정보</translation>
    </message>
    <message>
        <source>user_center_avatar</source>
        <translation>프로필 사진</translation>
    </message>
    <message>
        <source>user_center_bind_mail</source>
        <translation>이메일 연결</translation>
    </message>
    <message>
        <source>user_center_bind_phone</source>
        <translation>휴대폰 번호 연결</translation>
    </message>
    <message>
        <source>user_center_bind_wechat</source>
        <translation>WeChat 연결</translation>
    </message>
    <message>
        <source>user_center_cellphone</source>
        <translation>휴대폰</translation>
    </message>
    <message>
        <source>user_center_cellphone_num</source>
        <translation>휴대폰 번호</translation>
    </message>
    <message>
        <source>user_center_company</source>
        <translation>회사</translation>
    </message>
    <message>
        <source>user_center_department</source>
        <translation>부서</translation>
    </message>
    <message>
        <source>user_center_email</source>
        <translation>이메일</translation>
    </message>
    <message>
        <source>user_center_modify_pwd</source>
        <translation>비밀번호 변경</translation>
    </message>
    <message>
        <source>user_center_name</source>
        <translation>이름</translation>
    </message>
    <message>
        <source>user_center_wechat</source>
        <translation>WeChat</translation>
    </message>
    <message>
        <source>navigation_accout_right</source>
        <translation>계정 및 요금제</translation>
    </message>
    <message>
        <source>bind_wechat_failed</source>
        <translation>WeChat을 연결할 수 없습니다</translation>
    </message>
    <message>
        <source>pcenter_modify_pwd_failed</source>
        <translation>비밀번호를 변경할 수 없습니다</translation>
    </message>
    <message>
        <source>company_info_admin</source>
        <translation>관리자</translation>
    </message>
    <message>
        <source>quit_org_current</source>
        <translation>현재 회사에서 나가기</translation>
    </message>
    <message>
        <source>setting_pwd</source>
        <translation>설정됨</translation>
    </message>
    <message>
        <source>not_setting_pwd</source>
        <translation>설정 안 됨</translation>
    </message>
    <message>
        <source>bind_wechat_success</source>
        <translation>WeChat이 연결되었습니다</translation>
    </message>
    <message>
        <source>bind_email_failed</source>
        <translation>이메일 주소를 연결할 수 없습니다</translation>
    </message>
    <message>
        <source>bind_email_success</source>
        <translation>이메일 주소가 연결되었습니다</translation>
    </message>
    <message>
        <source>bind_phone_success</source>
        <translation>휴대폰 번호가 연결되었습니다</translation>
    </message>
    <message>
        <source>bind_phone_error</source>
        <translation>휴대폰 번호를 연결할 수 없습니다</translation>
    </message>
    <message>
        <source>company_exit</source>
        <translation>회사에서 나가기</translation>
    </message>
    <message>
        <source>modify_org_join_reject_submit2</source>
        <translation>다시 신청</translation>
    </message>
    <message>
        <source>modify_org_join_reject_desc</source>
        <translation>회사 가입 신청이 거절되었습니다</translation>
    </message>
    <message>
        <source>pcenter_version_right</source>
        <translation>버전 및 혜택</translation>
    </message>
    <message>
        <source>company_applying</source>
        <translation>신청 중...</translation>
    </message>
    <message>
        <source>bind_wechat_failed_not_install</source>
        <translation>WeChat을 연결할 수 없습니다: WeChat이 설치되어 있지 않습니다</translation>
    </message>
    <message>
        <source>company_quit_by_host_alert_msg</source>
        <translation>회사에서 제외되었습니다.</translation>
    </message>
    <message>
        <source>company_quit_by_host_alert_msg_p</source>
        <translation>"%1"에서 제외되었습니다.</translation>
    </message>
    <message>
        <source>company_quit_by_host_alert_title</source>
        <translation>회사에서 제외됨</translation>
    </message>
    <message>
        <source>personal_info</source>
        <translation>개인 정보</translation>
    </message>
    <message>
        <source>account_security</source>
        <translation>계정 보안</translation>
    </message>
    <message>
        <source>not_bound</source>
        <translation>연결 안 됨</translation>
    </message>
    <message>
        <source>bind</source>
        <translation>연결</translation>
    </message>
    <message>
        <source>new_password</source>
        <translation>새 비밀번호</translation>
    </message>
    <message>
        <source>origin_password</source>
        <translation>이전 비밀번호</translation>
    </message>
    <message>
        <source>version_price_title</source>
        <translation>버전 및 가격</translation>
    </message>
    <message>
        <source>application_submitted</source>
        <translation>신청이 제출되었습니다</translation>
    </message>
    <message>
        <source>application_submit_failed</source>
        <translation>신청을 제출할 수 없습니다</translation>
    </message>
    <message>
        <source>company_not_existed</source>
        <translation>존재하지 않는 회사입니다</translation>
    </message>
    <message>
        <source>applying</source>
        <translation>신청 중...</translation>
    </message>
    <message>
        <source>in_company_already</source>
        <translation>이미 회사의 구성원입니다</translation>
    </message>
    <message>
        <source>cancel_apply_alert_title</source>
        <translation>신청 철회</translation>
    </message>
    <message>
        <source>cancel_apply_alert_msg</source>
        <translation>신청을 철회할까요?</translation>
    </message>
    <message>
        <source>cancel_succeeded</source>
        <translation>철회됨</translation>
    </message>
    <message>
        <source>cancel_failed</source>
        <translation>철회 실패</translation>
    </message>
    <message>
        <source>cancel_failed_in_company_already</source>
        <translation>철회 실패: 이미 회사의 구성원입니다</translation>
    </message>
    <message>
        <source>quit_company_alert_title</source>
        <translation>회사에서 나가기</translation>
    </message>
    <message>
        <source>quit_company_alert_msg</source>
        <translation>회사에서 나갈까요? 나가면 더 이상 해당 회사의 회의 리소스를 사용할 수 없습니다.</translation>
    </message>
    <message>
        <source>quitting_company</source>
        <translation>회사에서 나가는 중...</translation>
    </message>
    <message>
        <source>quit_company_failed</source>
        <translation>회사에서 나갈 수 없습니다</translation>
    </message>
    <message>
        <source>quit_company_succeeded</source>
        <translation>회사에서 나갔습니다</translation>
    </message>
    <message>
        <source>not_in_a_company</source>
        <translation>소속된 회사가 없습니다</translation>
    </message>
    <message>
        <source>bind_phone_alert_title</source>
        <translation>휴대폰 번호 연결</translation>
    </message>
    <message>
        <source>bind_phone_alert_msg</source>
        <translation>계정 보안을 위해 휴대폰 번호를 연결하세요.</translation>
    </message>
    <message>
        <source>bind_now</source>
        <translation>지금 연결</translation>
    </message>
    <message>
        <source>mail_bind_already</source>
        <translation>이 이메일 주소는 이미 다른 계정에 연결되어 있습니다</translation>
    </message>
    <message>
        <source>wechat_bind_already</source>
        <translation>이 WeChat 계정은 이미 다른 계정에 연결되어 있습니다</translation>
    </message>
    <message>
        <source>bind_unfinished_alert_title</source>
        <translation>연결이 완료되지 않았습니다</translation>
    </message>
    <message>
        <source>bind_succeeded</source>
        <translation>연결 완료</translation>
    </message>
    <message>
        <source>bind_failed</source>
        <translation>연결 실패</translation>
    </message>
    <message>
        <source>binding</source>
        <translation>연결 중...</translation>
    </message>
    <message>
        <source>schedule_query_failed_p</source>
        <translation>회의를 불러올 수 없습니다</translation>
    </message>
    <message>
        <source>common_conference_ended_already</source>
        <translation>이미 종료된 회의입니다</translation>
    </message>
    <message>
        <source>logout_another_phone_login</source>
        <translation>다른 휴대폰에서 계정에 로그인하여 로그아웃되었습니다.</translation>
    </message>
    <message>
        <source>logout_another_pc_login</source>
        <translation>다른 컴퓨터에서 계정에 로그인하여 로그아웃되었습니다.</translation>
    </message>
    <message>
        <source>logout_another_device_kick_me</source>
        <translation>다른 기기에서 로그아웃되었습니다.</translation>
    </message>
    <message>
        <source>device_manage_meeting_already_tip_p</source>
        <translation>이미 %1에서 회의에 참가 중입니다. 이 컴퓨터에서 참가할까요?</translation>
    </message>
    <message>
        <source>device_manage_meeting_already_tip</source>
        <translation>이미 다른 기기에서 이 회의에 참가 중입니다. 이 컴퓨터에서 참가할까요?</translation>
    </message>
    <message>
        <source>device_manage_meeting_already_by_phone</source>
        <translation>이미 휴대폰에서 이 회의에 참가 중입니다</translation>
    </message>
    <message>
        <source>device_manage_meeting_already_by_pc</source>
        <translation>이미 다른 컴퓨터에서 이 회의에 참가 중입니다</translation>
    </message>
    <message>
        <source>account_left_time_in_minutes</source>
        <translation>남은 회의 시간</translation>
    </message>
    <message>
        <source>account_left_time_in_minutes_p</source>
        <translation>%1분 남음</translation>
    </message>
    <message>
        <source>account_with_money</source>
        <translation>계정 및 요금제</translation>
    </message>
    <message>
        <source>bind_company_first</source>
        <translation>먼저 회사에 가입하세요</translation>
    </message>
    <message>
        <source>bind_phone_description</source>
        <translation>휴대폰 번호를 연결하면 동료가 나를 찾아 초대할 수 있습니다</translation>
    </message>
    <message>
        <source>bind_phone_right_now</source>
        <translation>지금 연결</translation>
    </message>
    <message>
        <source>conference_all</source>
        <translation>전체</translation>
    </message>
    <message>
        <source>conference_join</source>
        <translation>참가</translation>
    </message>
    <message>
        <source>conference_join_failed_other_company</source>
        <translation>다른 회사의 회의이므로 참가할 수 없습니다.</translation>
    </message>
    <message>
        <source>conference_join_history</source>
        <translation>최근 회의</translation>
    </message>
    <message>
        <source>conference_last_join_placeholder</source>
        <translation>마지막 참가</translation>
    </message>
    <message>
        <source>conference_list_loading</source>
        <translation>회의를 불러오는 중...</translation>
    </message>
    <message>
        <source>conference_pwd_get_failed</source>
        <translation>회의 비밀번호를 불러올 수 없습니다</translation>
    </message>
    <message>
        <source>conference_signal_interrupted</source>
        <translation>연결이 끊어졌습니다</translation>
    </message>
    <message>
        <source>conference_start_soon</source>
        <translation>곧 시작</translation>
    </message>
    <message>
        <source>conference_status_cancelled</source>
        <translation>취소됨</translation>
    </message>
    <message>
        <source>conference_status_ended</source>
        <translation>종료됨</translation>
    </message>
    <message>
        <source>conference_status_on</source>
        <translation>진행 중</translation>
    </message>
    <message>
        <source>conference_status_unstarted</source>
        <translation>시작 전</translation>
    </message>
    <message>
        <source>conference_today</source>
        <translation>오늘</translation>
    </message>
    <message>
        <source>filter_conference_other</source>
        <translation>기타 회의</translation>
    </message>
    <message>
        <source>filter_conference_show_all</source>
        <translation>모두 표시</translation>
    </message>
    <message>
        <source>filter_conference_today</source>
        <translation>오늘</translation>
    </message>
    <message>
        <source>filter_conference_view</source>
        <translation>보기</translation>
    </message>
    <message>
        <source>filter_conference_view_daily</source>
        <translation>일</translation>
    </message>
    <message>
        <source>filter_conference_view_weekly</source>
        <translation>주</translation>
    </message>
    <message>
        <source>input_conference_id</source>
        <translation>회의 ID</translation>
    </message>
    <message>
        <source>input_conference_id_plz</source>
        <translation>회의 ID를 입력하세요</translation>
    </message>
    <message>
        <source>input_conference_pwd</source>
        <translation>회의 비밀번호</translation>
    </message>
    <message>
        <source>join_conference_msg</source>
        <translation>님이 회의에 참가했습니다</translation>
    </message>
    <message>
        <source>no_conference</source>
        <translation>회의가 없습니다</translation>
    </message>
    <message>
        <source>no_conference_arrange_now</source>
        <translation>회의가 없습니다. 지금 예약해 보세요.</translation>
    </message>
    <message>
        <source>page_title_conference</source>
        <translation>회의</translation>
    </message>
    <message>
        <source>page_title_home</source>
        <translation>홈</translation>
    </message>
    <message>
        <source>update_list_failed</source>
        <translation>목록을 업데이트할 수 없습니다</translation>
    </message>
    <message>
        <source>conference_emtpy</source>
        <translation>회의 예약</translation>
    </message>
    <message>
        <source>errorcode_join_failed</source>
        <translation>참가 실패</translation>
    </message>
    <message>
        <source>conference_locked_title</source>
        <translation>회의가 잠겼습니다</translation>
    </message>
    <message>
        <source>conference_locked_alert</source>
        <translation>호스트가 회의를 잠가 지금은 참가할 수 없습니다.</translation>
    </message>
    <message>
        <source>iap_low_balance_host_join_fail_alert_msg</source>
        <translation>호스트의 계정 잔액이 부족하여 지금은 회의에 참가할 수 없습니다.</translation>
    </message>
    <message>
        <source>has_end_the_conference</source>
        <translation>호스트가 회의를 종료했습니다</translation>
    </message>
    <message>
        <source>has_end_the_conference_p</source>
        <translation>%1님이 회의를 종료했습니다</translation>
    </message>
    <message>
        <source>room_leaving</source>
        <translation>회의에서 나가는 중...</translation>
    </message>
    <message>
        <source>change_of_metting</source>
        <translation>회의 변경</translation>
    </message>
    <message>
        <source>rearrange_meeting_for_mettingroom_delete_p</source>
        <translation>회의실이 삭제되어 다음 회의가 변경되었습니다: %1</translation>
    </message>
    <message>
        <source>rearrange_meeting_for_mettingroom_delete</source>
        <translation>회의실이 삭제되어 일부 회의가 변경되었습니다.</translation>
    </message>
    <message>
        <source>logout_alert_title</source>
        <translation>로그아웃</translation>
    </message>
    <message>
        <source>logout_alert_msg</source>
        <translation>로그아웃할까요?</translation>
    </message>
    <message>
        <source>popup_logout</source>
        <translation>로그아웃할까요?</translation>
    </message>
    <message>
        <source>conference_id_error</source>
        <translation>잘못된 회의 ID입니다</translation>
    </message>
    <message>
        <source>conference_not_existed</source>
        <translation>존재하지 않는 회의입니다</translation>
    </message>
    <message>
        <source>conference_not_started</source>
        <translation>회의가 아직 시작되지 않았습니다</translation>
    </message>
    <message>
        <source>conference_ended_already</source>
        <translation>이미 종료된 회의입니다</translation>
    </message>
    <message>
        <source>join_failed_conference_room_reaches_toplimit</source>
        <translation>회의 인원이 가득 찼습니다</translation>
    </message>
    <message>
        <source>room_is_cancel</source>
        <translation>취소된 회의입니다</translation>
    </message>
    <message>
        <source>room_not_exist</source>
        <translation>존재하지 않는 회의입니다</translation>
    </message>
    <message>
        <source>token_error</source>
        <translation>로그인이 만료되었습니다. 다시 로그인하세요.</translation>
    </message>
    <message>
        <source>conference_pwd_error</source>
        <translation>회의 비밀번호가 올바르지 않습니다</translation>
    </message>
    <message>
        <source>join_conference_failed</source>
        <translation>회의에 참가할 수 없습니다</translation>
    </message>
    <message>
        <source>join_conference_unauthorized_alert_title</source>
        <translation>참가 권한 없음</translation>
    </message>
    <message>
        <source>join_conference_unauthorized_alert_msg</source>
        <translation>이 회의에 참가할 권한이 없습니다.</translation>
    </message>
    <message>
        <source>conference_id_empty</source>
        <translation>회의 ID를 입력하세요</translation>
    </message>
    <message>
        <source>conference_room_is_occupied</source>
        <translation>회의실이 사용 중입니다</translation>
    </message>
    <message>
        <source>conference_room_out_limit</source>
        <translation>회의 참가자 수가 최대에 도달했습니다</translation>
    </message>
    <message>
        <source>joining</source>
        <translation>참가 중...</translation>
    </message>
    <message>
        <source>in_another_conference_already</source>
        <translation>이미 다른 회의에 참가 중입니다</translation>
    </message>
    <message>
        <source>conference_enter_waiting</source>
        <translation>대기실</translation>
    </message>
    <message>
        <source>conference_open_enter_waiting</source>
        <translation>대기실 사용</translation>
    </message>
    <message>
        <source>conference_arrange_waiting_switch_desc</source>
        <translation>참가자는 호스트가 허용할 때까지 대기합니다</translation>
    </message>
    <message>
        <source>conference_arrange_waiting_switch_title</source>
        <translation>대기실</translation>
    </message>
    <message>
        <source>conference_arrange_waiting_switch_tips</source>
        <translation>대기실을 사용하면 참가자는 먼저 대기실에 들어가고 호스트가 허용하면 회의에 입장합니다.</translation>
    </message>
    <message>
        <source>conference_advanced_sync_to_calendar</source>
        <translation>캘린더에 동기화</translation>
    </message>
    <message>
        <source>conference_advanced_add_to_calendar</source>
        <translation>캘린더에 추가</translation>
    </message>
    <message>
        <source>add_to_calendar_failed</source>
        <translation>회의를 캘린더에 추가할 수 없습니다</translation>
    </message>
    <message>
        <source>add_to_calendar_succeeded</source>
        <translation>캘린더에 추가되었습니다</translation>
    </message>
    <message>
        <source>add_to_calendar_failed_retry</source>
        <translation>회의를 캘린더에 추가할 수 없습니다. 다시 시도할까요?</translation>
    </message>
    <message>
        <source>add_to_calendar_failed_content</source>
        <translation>캘린더 권한을 확인한 후 다시 시도하세요.</translation>
    </message>
    <message>
        <source>do_not_add_to_calendar</source>
        <translation>추가 안 함</translation>
    </message>
    <message>
        <source>add_to_calendar_failed_auth_setting</source>
        <translation>설정 열기</translation>
    </message>
    <message>
        <source>add_to_calendar_failed_tip</source>
        <translation>회의를 추가하려면 캘린더 접근 권한이 필요합니다</translation>
    </message>
    <message>
        <source>calendar_work_title</source>
        <translation>회의</translation>
    </message>
    <message>
        <source>edit_beginTime_failed_inprogress</source>
        <translation>회의가 진행 중이므로 시작 시간을 변경할 수 없습니다</translation>
    </message>
    <message>
        <source>edit_conference_while_some_one_in</source>
        <translation>참가자가 있어 회의를 편집할 수 없습니다</translation>
    </message>
    <message>
        <source>delete_conference_while_some_one_in</source>
        <translation>참가자가 있는 동안 회의가 삭제되었습니다</translation>
    </message>
    <message>
        <source>conference_option_disable</source>
        <translation>이 옵션은 사용할 수 없습니다</translation>
    </message>
    <message>
        <source>conference_authority_limit</source>
        <translation>이 작업을 수행할 권한이 없습니다</translation>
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
        <translation>초대 복사</translation>
    </message>
    <message>
        <source>invite_send_message</source>
        <translation>SMS로 보내기</translation>
    </message>
    <message>
        <source>invite_send_email</source>
        <translation>이메일로 보내기</translation>
    </message>
    <message>
        <source>invite_send_list_title</source>
        <translation>초대 방법</translation>
    </message>
    <message>
        <source>invite_content_pwd</source>
        <translation>회의 비밀번호:</translation>
    </message>
    <message>
        <source>invite_failed_wechatwork_not_installed</source>
        <translation>WeCom이 설치되어 있지 않습니다</translation>
    </message>
    <message>
        <source>invite_failed_qq_not_installed</source>
        <translation>QQ가 설치되어 있지 않습니다</translation>
    </message>
    <message>
        <source>invite_failed_dingtalk_not_installed</source>
        <translation>DingTalk이 설치되어 있지 않습니다</translation>
    </message>
    <message>
        <source>invite_failed_wechatwork_version_too_low</source>
        <translation>WeCom 버전이 너무 오래되었습니다</translation>
    </message>
    <message>
        <source>invite_failed_qq_version_too_low</source>
        <translation>QQ 버전이 너무 오래되었습니다</translation>
    </message>
    <message>
        <source>invite_failed_dingtalk_version_too_low</source>
        <translation>DingTalk 버전이 너무 오래되었습니다</translation>
    </message>
    <message>
        <source>invite_failed_email_unavailable_alert_title</source>
        <translation>이메일을 사용할 수 없음</translation>
    </message>
    <message>
        <source>invite_failed_email_unavailable_alert_message</source>
        <translation>이 기기에 설정된 이메일 계정이 없습니다.</translation>
    </message>
    <message>
        <source>invite_failed_email_unavailable_alert_setting</source>
        <translation>이메일 설정</translation>
    </message>
    <message>
        <source>invite_content_time</source>
        <translation>회의 시간:</translation>
    </message>
    <message>
        <source>invite_email_conent</source>
        <translation>회의에 초대되었습니다. 자세한 내용은 아래와 같습니다.</translation>
    </message>
    <message>
        <source>create_conference_attendee_search_hint</source>
        <translation>이름 또는 휴대폰 번호로 검색</translation>
    </message>
    <message>
        <source>invite_email_list_title</source>
        <translation>초대 대상</translation>
    </message>
    <message>
        <source>conference_enterprise_search_tip_no_cellphone</source>
        <translation>이름으로 검색</translation>
    </message>
    <message>
        <source>conference_personal_search_tip_no_cellphone</source>
        <translation>이름으로 검색</translation>
    </message>
    <message>
        <source>conference_enterprise_inner_search_tip</source>
        <translation>이름 또는 휴대폰 번호로 동료 검색</translation>
    </message>
    <message>
        <source>conference_enterprise_inner_search_tip_no_cellphone</source>
        <translation>이름으로 동료 검색</translation>
    </message>
    <message>
        <source>conference_add_attendee</source>
        <translation>참가자 추가</translation>
    </message>
    <message>
        <source>conference_add_from_hierarchy</source>
        <translation>조직도에서 추가</translation>
    </message>
    <message>
        <source>conference_added_description</source>
        <translation>추가된 참가자</translation>
    </message>
    <message>
        <source>conference_added_placeholder</source>
        <translation>선택됨</translation>
    </message>
    <message>
        <source>conference_added_placeholder_p</source>
        <translation>선택됨(%1)</translation>
    </message>
    <message>
        <source>conference_advanced_options</source>
        <translation>고급 옵션</translation>
    </message>
    <message>
        <source>conference_arrange</source>
        <translation>회의 예약</translation>
    </message>
    <message>
        <source>conference_attendee</source>
        <translation>참가자</translation>
    </message>
    <message>
        <source>conference_attendee_default_camera_mic</source>
        <translation>참가 시 참가자의 카메라 및 마이크</translation>
    </message>
    <message>
        <source>conference_attendee_only_myself</source>
        <translation>나만</translation>
    </message>
    <message>
        <source>conference_attendee_placeholder</source>
        <translation>참가자 추가</translation>
    </message>
    <message>
        <source>conference_cancel_weekly_failed</source>
        <translation>매주 반복 회의는 단일 회의로 되돌릴 수 없습니다</translation>
    </message>
    <message>
        <source>conference_cancel_weekly_failed_p</source>
        <translation>이번 회의만 편집 중이므로 매주 반복 설정을 변경할 수 없습니다</translation>
    </message>
    <message>
        <source>conference_default_title_placeholder</source>
        <translation>내 회의</translation>
    </message>
    <message>
        <source>conference_default_title_placeholder_p</source>
        <translation>%1님의 회의</translation>
    </message>
    <message>
        <source>conference_delete_already</source>
        <translation>회의가 삭제되었습니다</translation>
    </message>
    <message>
        <source>conference_detail_attendee</source>
        <translation>참가자</translation>
    </message>
    <message>
        <source>conference_detail_count</source>
        <translation>참가자 수</translation>
    </message>
    <message>
        <source>conference_detail_count_p</source>
        <translation>참가자 %1명</translation>
    </message>
    <message>
        <source>conference_detail_count_one_p</source>
        <translation>참가자 %1명</translation>
    </message>
    <message>
        <source>conference_detail_delete_all</source>
        <translation>모든 반복 회의 삭제</translation>
    </message>
    <message>
        <source>conference_detail_delete_current</source>
        <translation>이번 회의 삭제</translation>
    </message>
    <message>
        <source>confereccedetail_tipwindow_radiobtntext_current</source>
        <translation>이번 회의만</translation>
    </message>
    <message>
        <source>conference_detail_delete_non_weekly</source>
        <translation>회의 삭제</translation>
    </message>
    <message>
        <source>conference_detail_edit</source>
        <translation>편집</translation>
    </message>
    <message>
        <source>conference_detail_edit_all</source>
        <translation>모든 반복 회의 편집</translation>
    </message>
    <message>
        <source>conference_detail_edit_current</source>
        <translation>이번 회의 편집</translation>
    </message>
    <message>
        <source>conference_detail_get_failed</source>
        <translation>회의 세부 정보를 불러올 수 없습니다</translation>
    </message>
    <message>
        <source>conference_detail_host_description_p</source>
        <translation>호스트</translation>
    </message>
    <message>
        <source>conference_detail_id</source>
        <translation>회의 ID</translation>
    </message>
    <message>
        <source>conference_detail_join</source>
        <translation>회의 참가</translation>
    </message>
    <message>
        <source>conference_detail_operate_weekly</source>
        <translation>매주 반복되는 회의입니다. 어느 회의를 변경할까요?</translation>
    </message>
    <message>
        <source>conference_detail_pwd_description_p</source>
        <translation>비밀번호</translation>
    </message>
    <message>
        <source>conference_detail_show_pwd</source>
        <translation>비밀번호 표시</translation>
    </message>
    <message>
        <source>conference_detail_time</source>
        <translation>시간</translation>
    </message>
    <message>
        <source>conference_detail_time_p</source>
        <translation>%1(매주 %2)</translation>
    </message>
    <message>
        <source>conference_detail_time_description_p</source>
        <translation>시간</translation>
    </message>
    <message>
        <source>conference_duration</source>
        <translation>회의 시간</translation>
    </message>
    <message>
        <source>conference_duration_placeholder</source>
        <translation>회의 시간 선택</translation>
    </message>
    <message>
        <source>conference_edit</source>
        <translation>회의 편집</translation>
    </message>
    <message>
        <source>conference_enterprise_search_tip</source>
        <translation>이름 또는 휴대폰 번호로 검색</translation>
    </message>
    <message>
        <source>conference_enterprise_search_tip_p</source>
        <translation>이름 또는 휴대폰 번호로 검색</translation>
    </message>
    <message>
        <source>conference_host_default_camera_mic</source>
        <translation>참가 시 호스트의 카메라 및 마이크</translation>
    </message>
    <message>
        <source>conference_id</source>
        <translation>회의 ID</translation>
    </message>
    <message>
        <source>conference_id_placeholder</source>
        <translation>회의 ID</translation>
    </message>
    <message>
        <source>conference_id_placeholder_p</source>
        <translation>회의 ID: %1</translation>
    </message>
    <message>
        <source>conference_topic_placeholder</source>
        <translation>회의 주제를 입력하세요</translation>
    </message>
    <message>
        <source>conference_invite_placeholder</source>
        <translation>회의에 초대되었습니다</translation>
    </message>
    <message>
        <source>conference_invite_placeholder_p</source>
        <translation>%1님이 회의에 초대했습니다</translation>
    </message>
    <message>
        <source>conference_personal_search_tip</source>
        <translation>이름 또는 휴대폰 번호로 검색</translation>
    </message>
    <message>
        <source>conference_alreadyselect_p</source>
        <translation>%1명 선택됨</translation>
    </message>
    <message>
        <source>conference_pwd</source>
        <translation>비밀번호</translation>
    </message>
    <message>
        <source>conference_pwd_input_tip</source>
        <translation>최대 6자리 숫자</translation>
    </message>
    <message>
        <source>conference_save</source>
        <translation>저장</translation>
    </message>
    <message>
        <source>conference_search_none_placeholder</source>
        <translation>일치하는 구성원이 없습니다</translation>
    </message>
    <message>
        <source>conference_start_time</source>
        <translation>시작 시간</translation>
    </message>
    <message>
        <source>conference_before_start_time</source>
        <translation>시작까지</translation>
    </message>
    <message>
        <source>conference_before_start_time_threshold</source>
        <translation>참가자는 시작 %1분 전부터 참가할 수 있습니다</translation>
    </message>
    <message>
        <source>conference_title</source>
        <translation>주제</translation>
    </message>
    <message>
        <source>conference_title_input_tip</source>
        <translation>회의 주제를 입력하세요</translation>
    </message>
    <message>
        <source>conference_weekly</source>
        <translation>매주 반복</translation>
    </message>
    <message>
        <source>hierarchy_no_member</source>
        <translation>이 부서에는 구성원이 없습니다</translation>
    </message>
    <message>
        <source>invite_description</source>
        <translation>다른 사람을 회의에 초대</translation>
    </message>
    <message>
        <source>invite_failed_wechat_not_installed</source>
        <translation>WeChat이 설치되어 있지 않습니다</translation>
    </message>
    <message>
        <source>invite_failed_wechat_version_too_low</source>
        <translation>WeChat 버전이 너무 오래되었습니다</translation>
    </message>
    <message>
        <source>arrange</source>
        <translation>예약</translation>
    </message>
    <message>
        <source>edit_conference_has_start</source>
        <translation>이미 시작된 회의는 편집할 수 없습니다</translation>
    </message>
    <message>
        <source>conference_advanced_camera_on</source>
        <translation>참가 시 카메라 켜기</translation>
    </message>
    <message>
        <source>conference_advanced_mic_on</source>
        <translation>참가 시 마이크 켜기</translation>
    </message>
    <message>
        <source>conference_pwd_empty</source>
        <translation>비밀번호를 입력하세요</translation>
    </message>
    <message>
        <source>invite_failed</source>
        <translation>초대를 보낼 수 없습니다</translation>
    </message>
    <message>
        <source>conference_date_next_day</source>
        <translation>(다음 날)</translation>
    </message>
    <message>
        <source>edit_conference_has_ended</source>
        <translation>종료된 회의는 편집할 수 없습니다</translation>
    </message>
    <message>
        <source>conference_has_ended</source>
        <translation>회의가 종료되었습니다</translation>
    </message>
    <message>
        <source>invite_wechat_friend</source>
        <translation>WeChat 친구 초대</translation>
    </message>
    <message>
        <source>confereccedetail_conferenceid_copy</source>
        <translation>회의 ID 복사</translation>
    </message>
    <message>
        <source>choose_board_room</source>
        <translation>회의실 선택</translation>
    </message>
    <message>
        <source>board_room_list</source>
        <translation>회의실</translation>
    </message>
    <message>
        <source>board_room_leisure</source>
        <translation>사용 가능</translation>
    </message>
    <message>
        <source>current_time_no_leisure_room</source>
        <translation>이 시간에 사용 가능한 회의실이 없습니다</translation>
    </message>
    <message>
        <source>can_contain_people_count</source>
        <translation>수용 인원</translation>
    </message>
    <message>
        <source>room_occupied</source>
        <translation>예약됨</translation>
    </message>
    <message>
        <source>board_room</source>
        <translation>회의실</translation>
    </message>
    <message>
        <source>no_board_leisure_room</source>
        <translation>사용 가능한 회의실이 없습니다</translation>
    </message>
    <message>
        <source>leisure_room_people_count</source>
        <translation>좌석 수</translation>
    </message>
    <message>
        <source>send_conference_invite</source>
        <translation>초대 보내기</translation>
    </message>
    <message>
        <source>room_occupied_tip</source>
        <translation>이 회의실은 해당 시간에 예약되어 있습니다</translation>
    </message>
    <message>
        <source>cloud_room_occupied</source>
        <translation>이 클라우드 회의실은 사용 중입니다</translation>
    </message>
    <message>
        <source>week_confence_no_allow</source>
        <translation>매주 반복 회의는 회의실을 예약할 수 없습니다</translation>
    </message>
    <message>
        <source>only_select_cloud_room</source>
        <translation>클라우드 회의실만 선택할 수 있습니다</translation>
    </message>
    <message>
        <source>load_failed_and_click_to_retry</source>
        <translation>불러오지 못했습니다. 클릭하여 다시 시도하세요.</translation>
    </message>
    <message>
        <source>room_occpuied_by_p</source>
        <translation>%1님이 예약함</translation>
    </message>
    <message>
        <source>room_people_p</source>
        <translation>명</translation>
    </message>
    <message>
        <source>room_option_p</source>
        <translation>회의실</translation>
    </message>
    <message>
        <source>no_available_room_p</source>
        <translation>사용 가능한 회의실 없음</translation>
    </message>
    <message>
        <source>net_broken_query_room_failed_p</source>
        <translation>회의실을 불러올 수 없습니다. 연결을 확인하세요.</translation>
    </message>
    <message>
        <source>query_room_failed_p</source>
        <translation>회의실을 불러올 수 없습니다</translation>
    </message>
    <message>
        <source>conference_start_time_invalid</source>
        <translation>시작 시간이 이미 지났습니다</translation>
    </message>
    <message>
        <source>conference_durarion_invalid</source>
        <translation>회의 시간을 선택하세요</translation>
    </message>
    <message>
        <source>arrange_conference_succeeded</source>
        <translation>회의가 예약되었습니다</translation>
    </message>
    <message>
        <source>arrange_conference_failed</source>
        <translation>회의를 예약할 수 없습니다</translation>
    </message>
    <message>
        <source>arrange_conference_failed_room_occupied</source>
        <translation>회의를 예약할 수 없습니다: 회의실이 이미 예약되어 있습니다</translation>
    </message>
    <message>
        <source>arrange_conference_failed_room_not_existed</source>
        <translation>회의를 예약할 수 없습니다: 회의실이 존재하지 않습니다</translation>
    </message>
    <message>
        <source>get_arrangement_roomlist_error</source>
        <translation>회의실을 불러올 수 없습니다</translation>
    </message>
    <message>
        <source>get_arrangement_roomlist_net_error</source>
        <translation>회의실을 불러올 수 없습니다. 연결을 확인하세요.</translation>
    </message>
    <message>
        <source>arrange_conference_time_failed</source>
        <translation>회의 시간이 올바르지 않습니다</translation>
    </message>
    <message>
        <source>arranging_conference</source>
        <translation>예약 중...</translation>
    </message>
    <message>
        <source>cancel_arrange_conference_alert_title</source>
        <translation>회의 삭제</translation>
    </message>
    <message>
        <source>cancel_arrange_conference_alert_msg</source>
        <translation>회의가 저장되지 않았습니다. 삭제할까요?</translation>
    </message>
    <message>
        <source>start_time_invalid</source>
        <translation>시작 시간이 올바르지 않습니다</translation>
    </message>
    <message>
        <source>dutation_invalid</source>
        <translation>회의 시간이 올바르지 않습니다</translation>
    </message>
    <message>
        <source>edit_conference_unauthorized</source>
        <translation>이 회의를 편집할 권한이 없습니다</translation>
    </message>
    <message>
        <source>conference_search_noresult</source>
        <translation>결과 없음</translation>
    </message>
    <message>
        <source>edit_succeeded</source>
        <translation>저장됨</translation>
    </message>
    <message>
        <source>edit_failed</source>
        <translation>변경 사항을 저장할 수 없습니다</translation>
    </message>
    <message>
        <source>edit_failed_inprogress</source>
        <translation>회의가 진행 중이므로 편집할 수 없습니다</translation>
    </message>
    <message>
        <source>edit_conference_failed_room_not_existed</source>
        <translation>변경 사항을 저장할 수 없습니다: 회의실이 존재하지 않습니다</translation>
    </message>
    <message>
        <source>edit_failed_canceled</source>
        <translation>취소된 회의는 편집할 수 없습니다</translation>
    </message>
    <message>
        <source>cancel_edit_conference_alert_title</source>
        <translation>변경 사항 취소</translation>
    </message>
    <message>
        <source>cancel_edit_conference_alert_msg</source>
        <translation>변경 사항이 저장되지 않았습니다. 취소할까요?</translation>
    </message>
    <message>
        <source>delete_conference_alert_title</source>
        <translation>회의 삭제</translation>
    </message>
    <message>
        <source>delete_conference_alert_msg</source>
        <translation>이 회의를 삭제할까요?</translation>
    </message>
    <message>
        <source>delete_conference_unauthorized_alert_title</source>
        <translation>권한 없음</translation>
    </message>
    <message>
        <source>delete_conference_unauthorized_alert_msg</source>
        <translation>이 회의를 삭제할 권한이 없습니다.</translation>
    </message>
    <message>
        <source>delete_conference_failed_started</source>
        <translation>이미 시작된 회의는 삭제할 수 없습니다</translation>
    </message>
    <message>
        <source>deleting_conference</source>
        <translation>삭제 중...</translation>
    </message>
    <message>
        <source>delete_conference_failed</source>
        <translation>회의를 삭제할 수 없습니다</translation>
    </message>
    <message>
        <source>delete_failed_inprogress</source>
        <translation>회의가 진행 중이므로 삭제할 수 없습니다</translation>
    </message>
    <message>
        <source>delete_failed_canceled</source>
        <translation>이미 취소된 회의입니다</translation>
    </message>
    <message>
        <source>delete_conference_succeeded</source>
        <translation>회의가 삭제되었습니다</translation>
    </message>
    <message>
        <source>edit_conference_unauthorized_alert_title</source>
        <translation>권한 없음</translation>
    </message>
    <message>
        <source>edit_conference_unauthorized_alert_msg</source>
        <translation>이 회의를 편집할 권한이 없습니다.</translation>
    </message>
    <message>
        <source>device_microphone_privacy_title</source>
        <translation>마이크 접근 권한</translation>
    </message>
    <message>
        <source>device_camera_privacy_title</source>
        <translation>카메라 접근 권한</translation>
    </message>
    <message>
        <source>device_privacy_setting_button</source>
        <translation>설정 열기</translation>
    </message>
    <message>
        <source>device_camera_privacy_tip_phone</source>
        <translation>휴대폰 설정에서 카메라 접근을 허용하세요</translation>
    </message>
    <message>
        <source>device_camera_privacy_tip_mac</source>
        <translation>시스템 환경설정 &gt; 보안 및 개인 정보 보호에서 카메라 접근을 허용하세요</translation>
    </message>
    <message>
        <source>device_camera_privacy_tip_win</source>
        <translation>설정 &gt; 개인 정보 &gt; 카메라에서 카메라 접근을 허용하세요</translation>
    </message>
    <message>
        <source>device_microphone_privacy_tip_phone</source>
        <translation>휴대폰 설정에서 마이크 접근을 허용하세요</translation>
    </message>
    <message>
        <source>device_microphone_privacy_tip_mac</source>
        <translation>시스템 환경설정 &gt; 보안 및 개인 정보 보호에서 마이크 접근을 허용하세요</translation>
    </message>
    <message>
        <source>device_microphone_privacy_tip_win</source>
        <translation>설정 &gt; 개인 정보 &gt; 마이크에서 마이크 접근을 허용하세요</translation>
    </message>
    <message>
        <source>device_microphone_empty_tip</source>
        <translation>마이크를 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>device_camera_empty_tip</source>
        <translation>카메라를 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>device_speaker_empty_tip</source>
        <translation>스피커를 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>device_rationale_camera</source>
        <translation>회의에서 비디오를 사용하려면 카메라가 필요합니다</translation>
    </message>
    <message>
        <source>device_rationale_write_calendar</source>
        <translation>회의를 캘린더에 추가하려면 캘린더 접근 권한이 필요합니다</translation>
    </message>
    <message>
        <source>device_rationale_write_external</source>
        <translation>파일을 저장하려면 저장공간 접근 권한이 필요합니다</translation>
    </message>
    <message>
        <source>record_privacy_title</source>
        <translation>녹화 권한</translation>
    </message>
    <message>
        <source>room_window_title_tooltip</source>
        <translation>회의 정보</translation>
    </message>
    <message>
        <source>end_of_conference_p</source>
        <translation>회의에서 나갈까요, 아니면 모두에게 회의를 종료할까요?</translation>
    </message>
    <message>
        <source>end_of_conference</source>
        <translation>회의 종료</translation>
    </message>
    <message>
        <source>mac_mic_need_authorization_p</source>
        <translation>이 앱의 마이크 접근을 허용하세요</translation>
    </message>
    <message>
        <source>mac_camera_need_authorization_p</source>
        <translation>이 앱의 카메라 접근을 허용하세요</translation>
    </message>
    <message>
        <source>mic_open_close_failed_p</source>
        <translation>마이크를 전환할 수 없습니다(오류 %1)</translation>
    </message>
    <message>
        <source>camera_open_close_failed_p</source>
        <translation>카메라를 전환할 수 없습니다(오류 %1)</translation>
    </message>
    <message>
        <source>speaker_open_close_failed_p</source>
        <translation>스피커를 전환할 수 없습니다(오류 %1)</translation>
    </message>
    <message>
        <source>toolbar_windows_switch_p</source>
        <translation>창 전환</translation>
    </message>
    <message>
        <source>joining_conference</source>
        <translation>회의에 참가하는 중...</translation>
    </message>
    <message>
        <source>joining_conference_network_reconnect</source>
        <translation>다시 연결하는 중...</translation>
    </message>
    <message>
        <source>network_connect_failed_pc</source>
        <translation>네트워크 연결에 실패했습니다. 네트워크를 확인하세요.</translation>
    </message>
    <message>
        <source>network_connect_failed_mobile_title</source>
        <translation>연결 실패</translation>
    </message>
    <message>
        <source>network_connect_failed_mobile_tips</source>
        <translation>네트워크를 확인한 후 다시 시도하세요.</translation>
    </message>
    <message>
        <source>network_reconnect_succeeded</source>
        <translation>다시 연결되었습니다</translation>
    </message>
    <message>
        <source>network_reconnect_failed_title</source>
        <translation>다시 연결 실패</translation>
    </message>
    <message>
        <source>network_reconnect_failed_tips</source>
        <translation>회의와의 연결이 끊어졌습니다</translation>
    </message>
    <message>
        <source>turn_on_mic</source>
        <translation>음소거 해제</translation>
    </message>
    <message>
        <source>turn_off_mic</source>
        <translation>음소거</translation>
    </message>
    <message>
        <source>turn_on_camera</source>
        <translation>비디오 시작</translation>
    </message>
    <message>
        <source>turn_off_camera</source>
        <translation>비디오 중지</translation>
    </message>
    <message>
        <source>turn_on_speaker</source>
        <translation>스피커 켜기</translation>
    </message>
    <message>
        <source>turn_off_speaker</source>
        <translation>스피커 끄기</translation>
    </message>
    <message>
        <source>turn_on_mic_by_host</source>
        <translation>호스트가 내 음소거를 해제했습니다</translation>
    </message>
    <message>
        <source>turn_off_mic_by_host</source>
        <translation>호스트가 나를 음소거했습니다</translation>
    </message>
    <message>
        <source>turn_off_camera_by_host</source>
        <translation>호스트가 내 비디오를 중지했습니다</translation>
    </message>
    <message>
        <source>not_permission_operate_av_devices</source>
        <translation>호스트가 켜기를 허용하지 않았습니다</translation>
    </message>
    <message>
        <source>room_network_broken</source>
        <translation>네트워크 연결이 끊어졌습니다</translation>
    </message>
    <message>
        <source>start_record</source>
        <translation>녹화 시작</translation>
    </message>
    <message>
        <source>end_record_alert_title</source>
        <translation>녹화 중지</translation>
    </message>
    <message>
        <source>end_record_alert_tips</source>
        <translation>녹화를 중지할까요?</translation>
    </message>
    <message>
        <source>end_record</source>
        <translation>녹화 중지</translation>
    </message>
    <message>
        <source>exit_conference_alert_title_stop_record_title</source>
        <translation>녹화 중</translation>
    </message>
    <message>
        <source>exit_conference_alert_title_stop_record_tips</source>
        <translation>회의에서 나가면 녹화가 중지됩니다. 그래도 나갈까요?</translation>
    </message>
    <message>
        <source>disk_space_insufficient</source>
        <translation>디스크 공간이 부족합니다</translation>
    </message>
    <message>
        <source>disk_space_shortage</source>
        <translation>디스크 공간이 부족해지고 있습니다</translation>
    </message>
    <message>
        <source>title_app_record_request_privileges</source>
        <translation>녹화하려면 추가 권한이 필요합니다</translation>
    </message>
    <message>
        <source>in_exit_fullscreen</source>
        <translation>전체 화면 종료</translation>
    </message>
    <message>
        <source>turn_on_off_camera</source>
        <translation>비디오 시작/중지</translation>
    </message>
    <message>
        <source>turn_on_off_mic</source>
        <translation>음소거/음소거 해제</translation>
    </message>
    <message>
        <source>exit_conference_alert_title</source>
        <translation>회의 나가기</translation>
    </message>
    <message>
        <source>exit_conference_alert_tips</source>
        <translation>회의에서 나갈까요?</translation>
    </message>
    <message>
        <source>av_device_lock</source>
        <translation>다른 프로그램에서 이 기기를 사용 중입니다</translation>
    </message>
    <message>
        <source>leave_conference_msg</source>
        <translation>회의에서 나갔습니다</translation>
    </message>
    <message>
        <source>network_inaccess</source>
        <translation>네트워크에 연결되어 있지 않습니다</translation>
    </message>
    <message>
        <source>network_inaccess_description</source>
        <translation>네트워크 설정을 확인하세요</translation>
    </message>
    <message>
        <source>room_about_conference_id</source>
        <translation>회의 ID</translation>
    </message>
    <message>
        <source>toolbar_invite</source>
        <translation>초대</translation>
    </message>
    <message>
        <source>toolbar_record</source>
        <translation>녹화</translation>
    </message>
    <message>
        <source>toolbar_stop_record</source>
        <translation>녹화 중지</translation>
    </message>
    <message>
        <source>conference_prepare_failed_title</source>
        <translation>참가 실패</translation>
    </message>
    <message>
        <source>conference_prepare_failed_tips</source>
        <translation>회의를 준비할 수 없습니다. 다시 시도하세요.</translation>
    </message>
    <message>
        <source>conference_prepare_finish_tips</source>
        <translation>이제 회의에 참여할 수 있습니다</translation>
    </message>
    <message>
        <source>functional_tips_about_more_btn</source>
        <translation>여기에서 더 많은 기능을 찾아보세요</translation>
    </message>
    <message>
        <source>conference_end</source>
        <translation>회의 종료</translation>
    </message>
    <message>
        <source>invite_attendees</source>
        <translation>참가자 초대</translation>
    </message>
    <message>
        <source>conference_link</source>
        <translation>회의 링크</translation>
    </message>
    <message>
        <source>copy_Invite_text</source>
        <translation>초대 복사</translation>
    </message>
    <message>
        <source>after_the_end_of_title</source>
        <translation>모두에게 회의 종료</translation>
    </message>
    <message>
        <source>after_the_end_of_conference</source>
        <translation>회의가 종료되었습니다</translation>
    </message>
    <message>
        <source>conference_leave</source>
        <translation>나가기</translation>
    </message>
    <message>
        <source>failure_to_close_the_conference</source>
        <translation>회의를 종료할 수 없습니다</translation>
    </message>
    <message>
        <source>titlebar_subtitle_start</source>
        <translation>시작됨</translation>
    </message>
    <message>
        <source>copy_invite_information</source>
        <translation>초대 복사</translation>
    </message>
    <message>
        <source>play_error</source>
        <translation>재생 오류</translation>
    </message>
    <message>
        <source>high_quality</source>
        <translation>매우 좋음</translation>
    </message>
    <message>
        <source>good</source>
        <translation>좋음</translation>
    </message>
    <message>
        <source>medium</source>
        <translation>보통</translation>
    </message>
    <message>
        <source>bad</source>
        <translation>나쁨</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>알 수 없음</translation>
    </message>
    <message>
        <source>network_quality_p</source>
        <translation>네트워크 품질</translation>
    </message>
    <message>
        <source>camera_error</source>
        <translation>카메라 오류</translation>
    </message>
    <message>
        <source>open_or_close_camera</source>
        <translation>비디오 시작/중지</translation>
    </message>
    <message>
        <source>microphone_error</source>
        <translation>마이크 오류</translation>
    </message>
    <message>
        <source>open_or_close_microphone</source>
        <translation>음소거/음소거 해제</translation>
    </message>
    <message>
        <source>speaker_error</source>
        <translation>스피커 오류</translation>
    </message>
    <message>
        <source>open_or_close_speaker</source>
        <translation>스피커 켜기/끄기</translation>
    </message>
    <message>
        <source>close_microphone</source>
        <translation>음소거</translation>
    </message>
    <message>
        <source>close_speaker</source>
        <translation>스피커 끄기</translation>
    </message>
    <message>
        <source>open_speaker</source>
        <translation>스피커 켜기</translation>
    </message>
    <message>
        <source>sb_sharing_screen_now_you_can_not_sharing</source>
        <translation>님이 화면을 공유하고 있습니다. 지금은 공유할 수 없습니다.</translation>
    </message>
    <message>
        <source>close_request_when_record_host</source>
        <translation>녹화 중입니다. 회의에서 나가거나 회의를 종료하면 녹화가 중지됩니다. 계속할까요?</translation>
    </message>
    <message>
        <source>close_request_when_record</source>
        <translation>녹화 중입니다. 회의에서 나가면 녹화가 중지됩니다. 계속할까요?</translation>
    </message>
    <message>
        <source>record_error_occured</source>
        <translation>녹화 실패(오류 %1)</translation>
    </message>
    <message>
        <source>close_record</source>
        <translation>녹화 중지</translation>
    </message>
    <message>
        <source>copy_shared_url</source>
        <translation>링크 복사</translation>
    </message>
    <message>
        <source>record_add_time_mark</source>
        <translation>시간 표시 추가</translation>
    </message>
    <message>
        <source>turn_on_camera_p</source>
        <translation>비디오 시작</translation>
    </message>
    <message>
        <source>turn_off_camera_p</source>
        <translation>비디오 중지</translation>
    </message>
    <message>
        <source>turn_on_mic_p</source>
        <translation>음소거 해제</translation>
    </message>
    <message>
        <source>turn_off_mic_p</source>
        <translation>음소거</translation>
    </message>
    <message>
        <source>waiting_text</source>
        <translation>대기 중</translation>
    </message>
    <message>
        <source>set_assist_host</source>
        <translation>어시스턴트로 지정</translation>
    </message>
    <message>
        <source>unset_assist_host</source>
        <translation>어시스턴트 해제</translation>
    </message>
    <message>
        <source>member_list_close_camera_p</source>
        <translation>비디오 중지</translation>
    </message>
    <message>
        <source>member_list_open_camera_p</source>
        <translation>비디오 시작 요청</translation>
    </message>
    <message>
        <source>member_list_set_assis_host_p</source>
        <translation>어시스턴트로 지정</translation>
    </message>
    <message>
        <source>member_list_unset_assis_host_p</source>
        <translation>어시스턴트 해제</translation>
    </message>
    <message>
        <source>member_list_set_member_waiting_p</source>
        <translation>대기실로 이동</translation>
    </message>
    <message>
        <source>member_list_unset_member_waiting_p</source>
        <translation>회의 입장 허용</translation>
    </message>
    <message>
        <source>member_list_set_member_permission_p</source>
        <translation>공유허용</translation>
    </message>
    <message>
        <source>member_list_unset_member_permission_p</source>
        <translation>공유해제</translation>
    </message>
    <message>
        <source>member_list_open_microphone_p</source>
        <translation>발언 요청</translation>
    </message>
    <message>
        <source>member_list_close_microphone_p</source>
        <translation>음소거</translation>
    </message>
    <message>
        <source>member_list_more_p</source>
        <translation>더보기</translation>
    </message>
    <message>
        <source>meeting_kickout_tips</source>
        <translation>회의에서 내보내졌습니다</translation>
    </message>
    <message>
        <source>member_list_enable_assistant_tips_placeholder</source>
        <translation>참가자가 어시스턴트로 지정되었습니다</translation>
    </message>
    <message>
        <source>member_list_enable_assistant_tips_failed</source>
        <translation>어시스턴트로 지정할 수 없습니다</translation>
    </message>
    <message>
        <source>member_list_disable_assistant_tips_placeholder</source>
        <translation>참가자의 어시스턴트 지정이 해제되었습니다</translation>
    </message>
    <message>
        <source>member_list_disable_assistant_tips_failed</source>
        <translation>어시스턴트를 해제할 수 없습니다</translation>
    </message>
    <message>
        <source>member_list_was_enabled_assistant_tips</source>
        <translation>어시스턴트로 지정되었습니다</translation>
    </message>
    <message>
        <source>member_list_was_disabled_assistant_tips</source>
        <translation>어시스턴트 지정이 해제되었습니다</translation>
    </message>
    <message>
        <source>member_list_disable_assistant_tips_placeholder_p</source>
        <translation>%1님의 어시스턴트 지정이 해제되었습니다</translation>
    </message>
    <message>
        <source>member_list_enable_assistant_tips_placeholder_p</source>
        <translation>%1님이 어시스턴트로 지정되었습니다</translation>
    </message>
    <message>
        <source>member_list_name_suffix_self_assist_host</source>
        <translation>(나, 어시스턴트)</translation>
    </message>
    <message>
        <source>member_list_name_suffix_assist_host</source>
        <translation>(어시스턴트)</translation>
    </message>
    <message>
        <source>set_assist_host_tips_reach_top_limit</source>
        <translation>어시스턴트 수가 최대에 도달했습니다</translation>
    </message>
    <message>
        <source>set_assist_host_tips_reach_top_limit_p</source>
        <translation>어시스턴트는 최대 %1명까지 지정할 수 있습니다</translation>
    </message>
    <message>
        <source>assist_host</source>
        <translation>어시스턴트</translation>
    </message>
    <message>
        <source>member_list_enable_conference_waiting_button_title</source>
        <translation>대기실로 이동</translation>
    </message>
    <message>
        <source>member_list_disable_conference_waiting_button_title</source>
        <translation>입장 허용</translation>
    </message>
    <message>
        <source>member_list_enable_conference_waiting_tips_placeholder</source>
        <translation>참가자가 대기실로 이동되었습니다</translation>
    </message>
    <message>
        <source>member_list_enable_conference_waiting_tips_placeholder_p</source>
        <translation>%1님이 대기실로 이동되었습니다</translation>
    </message>
    <message>
        <source>member_list_enable_conference_waiting_tips_failed</source>
        <translation>대기실을 변경할 수 없습니다</translation>
    </message>
    <message>
        <source>member_list_disable_conference_waiting_tips_placeholder</source>
        <translation>참가자의 회의 입장이 허용되었습니다</translation>
    </message>
    <message>
        <source>member_list_disable_conference_waiting_tips_placeholder_p</source>
        <translation>%1님의 회의 입장이 허용되었습니다</translation>
    </message>
    <message>
        <source>member_list_disable_conference_waiting_tips_failed</source>
        <translation>참가자의 입장을 허용할 수 없습니다</translation>
    </message>
    <message>
        <source>member_list_was_enabled_conference_waiting_tips</source>
        <translation>호스트가 나를 대기실로 이동했습니다</translation>
    </message>
    <message>
        <source>member_list_was_disabled_conference_waiting_tips</source>
        <translation>호스트가 회의 입장을 허용했습니다</translation>
    </message>
    <message>
        <source>conference_waiting_view_title</source>
        <translation>잠시 기다려 주세요. 곧 호스트가 입장을 허용합니다</translation>
    </message>
    <message>
        <source>conference_waiting_view_desc</source>
        <translation>이 회의에는 대기실이 있습니다. 호스트가 허용하면 참가할 수 있습니다.</translation>
    </message>
    <message>
        <source>conference_waiting_view_leave_button_title</source>
        <translation>회의 나가기</translation>
    </message>
    <message>
        <source>chat_disabled_by_host_tips</source>
        <translation>호스트가 채팅을 껐습니다</translation>
    </message>
    <message>
        <source>chat_enabled_by_host_tips</source>
        <translation>호스트가 채팅을 켰습니다</translation>
    </message>
    <message>
        <source>chat_disable_failed_tips</source>
        <translation>채팅을 끌 수 없습니다</translation>
    </message>
    <message>
        <source>chat_enable_failed_tips</source>
        <translation>채팅을 켤 수 없습니다</translation>
    </message>
    <message>
        <source>chat_disable_tips</source>
        <translation>채팅이 꺼져 있습니다</translation>
    </message>
    <message>
        <source>chat_enable_tips</source>
        <translation>채팅이 켜져 있습니다</translation>
    </message>
    <message>
        <source>member_list_speaker_disable_p</source>
        <translation>스피커 끄기</translation>
    </message>
    <message>
        <source>member_list_speaker_enable_p</source>
        <translation>스피커 켜기</translation>
    </message>
    <message>
        <source>authorization_granted</source>
        <translation>이제 공유할 수 있습니다</translation>
    </message>
    <message>
        <source>authorization_cancelled</source>
        <translation>공유 권한이 해제되었습니다</translation>
    </message>
    <message>
        <source>grant_cancel_authorization</source>
        <translation>공유 권한 해제</translation>
    </message>
    <message>
        <source>authorize</source>
        <translation>공유 허용</translation>
    </message>
    <message>
        <source>authorized</source>
        <translation>공유 허용됨</translation>
    </message>
    <message>
        <source>conference_add_all</source>
        <translation>모두 추가</translation>
    </message>
    <message>
        <source>conference_cancel_add_all</source>
        <translation>모두 제거</translation>
    </message>
    <message>
        <source>leave_conference</source>
        <translation>님이 회의에서 나갔습니다</translation>
    </message>
    <message>
        <source>on_kickout</source>
        <translation>회의에서 내보내졌습니다</translation>
    </message>
    <message>
        <source>search_member</source>
        <translation>참가자 검색</translation>
    </message>
    <message>
        <source>toolbar_discussion</source>
        <translation>채팅</translation>
    </message>
    <message>
        <source>toolbar_member</source>
        <translation>참가자</translation>
    </message>
    <message>
        <source>all_attendee_camera_off</source>
        <translation>모든 참가자의 비디오를 중지했습니다</translation>
    </message>
    <message>
        <source>all_attendee_camera_off_by_host</source>
        <translation>호스트가 모든 참가자의 비디오를 중지했습니다</translation>
    </message>
    <message>
        <source>all_attendee_not_allow_camera_on_by_host</source>
        <translation>호스트가 참가자의 비디오 시작을 허용하지 않습니다</translation>
    </message>
    <message>
        <source>all_attendee_mic_off</source>
        <translation>모든 참가자를 음소거했습니다</translation>
    </message>
    <message>
        <source>all_attendee_mic_off_by_host</source>
        <translation>호스트가 모든 참가자를 음소거했습니다</translation>
    </message>
    <message>
        <source>all_attendee_mic_on</source>
        <translation>모든 참가자에게 음소거 해제를 요청했습니다</translation>
    </message>
    <message>
        <source>all_attendee_mic_on_by_host</source>
        <translation>호스트가 모든 참가자에게 음소거 해제를 요청했습니다</translation>
    </message>
    <message>
        <source>all_attendee_not_allow_mic_on_by_host</source>
        <translation>호스트가 참가자의 음소거 해제를 허용하지 않습니다</translation>
    </message>
    <message>
        <source>control_all_camera_off</source>
        <translation>모든 비디오 중지</translation>
    </message>
    <message>
        <source>control_all_mic_off</source>
        <translation>모두 음소거</translation>
    </message>
    <message>
        <source>control_all_mic_on</source>
        <translation>모두 음소거 해제</translation>
    </message>
    <message>
        <source>control_allow_on_camera</source>
        <translation>참가자의 비디오 시작 허용</translation>
    </message>
    <message>
        <source>control_allow_on_mic</source>
        <translation>참가자의 음소거 해제 허용</translation>
    </message>
    <message>
        <source>control_allow_on_chat</source>
        <translation>채팅 허용</translation>
    </message>
    <message>
        <source>control_allow_on_chat_enable_tips</source>
        <translation>채팅이 허용되었습니다</translation>
    </message>
    <message>
        <source>control_allow_on_chat_disable_tips</source>
        <translation>채팅이 허용되지 않습니다</translation>
    </message>
    <message>
        <source>control_allow_on_chat_enable_hover_tips</source>
        <translation>클릭하여 참가자의 채팅 끄기</translation>
    </message>
    <message>
        <source>control_allow_on_chat_disable_hover_tips</source>
        <translation>클릭하여 참가자의 채팅 켜기</translation>
    </message>
    <message>
        <source>control_confirm_off_all_camera_title</source>
        <translation>모든 비디오 중지</translation>
    </message>
    <message>
        <source>control_confirm_off_all_camera_tips</source>
        <translation>모든 참가자의 비디오를 중지할까요?</translation>
    </message>
    <message>
        <source>control_confirm_off_all_mic_title</source>
        <translation>모두 음소거</translation>
    </message>
    <message>
        <source>control_confirm_off_all_mic_tips</source>
        <translation>모든 참가자를 음소거할까요?</translation>
    </message>
    <message>
        <source>control_confirm_on_all_mic_title</source>
        <translation>모두 음소거 해제</translation>
    </message>
    <message>
        <source>control_confirm_on_all_mic_tips</source>
        <translation>모든 참가자에게 음소거 해제를 요청할까요?</translation>
    </message>
    <message>
        <source>manage_attendee_placeholder</source>
        <translation>참가자 관리</translation>
    </message>
    <message>
        <source>manage_attendee</source>
        <translation>참가자 관리</translation>
    </message>
    <message>
        <source>role_assistant_placeholder</source>
        <translation>어시스턴트</translation>
    </message>
    <message>
        <source>role_admin_placeholder</source>
        <translation>관리자</translation>
    </message>
    <message>
        <source>role_host_placeholder</source>
        <translation>호스트</translation>
    </message>
    <message>
        <source>role_me_assistant_placeholder</source>
        <translation>어시스턴트, 나</translation>
    </message>
    <message>
        <source>role_me_admin_placeholder</source>
        <translation>관리자, 나</translation>
    </message>
    <message>
        <source>role_me_host_placeholder</source>
        <translation>호스트, 나</translation>
    </message>
    <message>
        <source>role_me_placeholder</source>
        <translation>나</translation>
    </message>
    <message>
        <source>control_all_mic_off_failed</source>
        <translation>모두 음소거하지 못했습니다</translation>
    </message>
    <message>
        <source>control_cancel_allow_on_mic_failed</source>
        <translation>설정을 변경할 수 없습니다</translation>
    </message>
    <message>
        <source>control_allow_on_mic_failed</source>
        <translation>설정을 변경할 수 없습니다</translation>
    </message>
    <message>
        <source>control_all_mic_on_failed</source>
        <translation>모두 음소거 해제하지 못했습니다</translation>
    </message>
    <message>
        <source>control_all_camera_off_failed</source>
        <translation>모든 비디오를 중지하지 못했습니다</translation>
    </message>
    <message>
        <source>control_cancel_allow_on_camera_failed</source>
        <translation>설정을 변경할 수 없습니다</translation>
    </message>
    <message>
        <source>control_allow_on_camera_failed</source>
        <translation>설정을 변경할 수 없습니다</translation>
    </message>
    <message>
        <source>control_allow_on_chat_failed</source>
        <translation>채팅을 허용할 수 없습니다</translation>
    </message>
    <message>
        <source>control_cancel_allow_on_chat_failed</source>
        <translation>채팅을 끌 수 없습니다</translation>
    </message>
    <message>
        <source>name_suffix_self</source>
        <translation>(나)</translation>
    </message>
    <message>
        <source>name_suffix_self_host</source>
        <translation>(나, 호스트)</translation>
    </message>
    <message>
        <source>name_suffix_self_admin</source>
        <translation>(나, 관리자)</translation>
    </message>
    <message>
        <source>name_suffix_host</source>
        <translation>(호스트)</translation>
    </message>
    <message>
        <source>name_suffix_admin</source>
        <translation>(관리자)</translation>
    </message>
    <message>
        <source>lock_conference</source>
        <translation>회의 잠금</translation>
    </message>
    <message>
        <source>unlock_conference</source>
        <translation>회의 잠금 해제</translation>
    </message>
    <message>
        <source>lock_conference_toast</source>
        <translation>회의가 잠겼습니다. 다른 사람은 참가할 수 없습니다.</translation>
    </message>
    <message>
        <source>unlock_conference_toast</source>
        <translation>회의 잠금이 해제되었습니다</translation>
    </message>
    <message>
        <source>share_authorization_grant_placeholder</source>
        <translation>참가자의 공유가 허용되었습니다</translation>
    </message>
    <message>
        <source>share_authorization_grant_placeholder_p</source>
        <translation>%1님의 공유가 허용되었습니다</translation>
    </message>
    <message>
        <source>share_authorization_withdraw_placeholder</source>
        <translation>참가자의 공유 권한이 해제되었습니다</translation>
    </message>
    <message>
        <source>share_authorization_withdraw_placeholder_p</source>
        <translation>%1님의 공유 권한이 해제되었습니다</translation>
    </message>
    <message>
        <source>share_authorization_withdrawn</source>
        <translation>공유 권한이 해제되었습니다</translation>
    </message>
    <message>
        <source>share_authotization_granted</source>
        <translation>이제 공유할 수 있습니다</translation>
    </message>
    <message>
        <source>share_authorization_withdrawn_host_not_allow</source>
        <translation>호스트의 공유 권한은 해제할 수 없습니다</translation>
    </message>
    <message>
        <source>share_authorization_withdrawn_admin_not_allow</source>
        <translation>관리자의 공유 권한은 해제할 수 없습니다</translation>
    </message>
    <message>
        <source>share_authorization_withdrawn_assistant_host_not_allow</source>
        <translation>어시스턴트의 공유 권한은 해제할 수 없습니다</translation>
    </message>
    <message>
        <source>qaa</source>
        <translation>Q&amp;A</translation>
    </message>
    <message>
        <source>enable_chat_faild</source>
        <translation>채팅을 켤 수 없습니다</translation>
    </message>
    <message>
        <source>disable_chat_faild</source>
        <translation>채팅을 끌 수 없습니다</translation>
    </message>
    <message>
        <source>sharing_permissions_disable</source>
        <translation>공유가 허용되지 않습니다</translation>
    </message>
    <message>
        <source>sharing_permissions_enable</source>
        <translation>공유가 허용됩니다</translation>
    </message>
    <message>
        <source>conference_attendees_count_p</source>
        <translation>참가자(%1)</translation>
    </message>
    <message>
        <source>lock_conference_failed</source>
        <translation>회의를 잠글 수 없습니다</translation>
    </message>
    <message>
        <source>unlock_conference_failed</source>
        <translation>회의 잠금을 해제할 수 없습니다</translation>
    </message>
    <message>
        <source>audience_forbidden</source>
        <translation>이 작업을 수행할 권한이 없습니다</translation>
    </message>
    <message>
        <source>forbidden_audience_enter</source>
        <translation>회의가 잠겼습니다. 다른 사람은 참가할 수 없습니다.</translation>
    </message>
    <message>
        <source>send_message_too_long</source>
        <translation>메시지가 너무 깁니다</translation>
    </message>
    <message>
        <source>send_message_later</source>
        <translation>메시지를 너무 빨리 보내고 있습니다. 잠시 기다려 주세요.</translation>
    </message>
    <message>
        <source>send_message_placeholder</source>
        <translation>메시지 입력...</translation>
    </message>
    <message>
        <source>send_message_is_empty</source>
        <translation>빈 메시지는 보낼 수 없습니다</translation>
    </message>
    <message>
        <source>system_message</source>
        <translation>시스템 메시지</translation>
    </message>
    <message>
        <source>chat_new_tag</source>
        <translation>새</translation>
    </message>
    <message>
        <source>host_banned_send</source>
        <translation>호스트가 채팅을 껐습니다</translation>
    </message>
    <message>
        <source>memberlist_lock_conference</source>
        <translation>회의를 잠그면 다른 사람이 참가할 수 없습니다</translation>
    </message>
    <message>
        <source>host_banned_post</source>
        <translation>호스트가 질문을 껐습니다</translation>
    </message>
    <message>
        <source>send_message_trigger</source>
        <translation>Enter 키를 눌러 보내기</translation>
    </message>
    <message>
        <source>post_qaa_later</source>
        <translation>질문을 너무 빨리 보내고 있습니다. 잠시 기다려 주세요.</translation>
    </message>
    <message>
        <source>post_qaa_failed</source>
        <translation>질문을 보낼 수 없습니다</translation>
    </message>
    <message>
        <source>answer</source>
        <translation>답변</translation>
    </message>
    <message>
        <source>meeting_remove</source>
        <translation>내보내기</translation>
    </message>
    <message>
        <source>meeting_remove_tips</source>
        <translation>%1님을 회의에서 내보낼까요?</translation>
    </message>
    <message>
        <source>meeting_remove_failed</source>
        <translation>참가자를 내보낼 수 없습니다</translation>
    </message>
    <message>
        <source>meeting_removed_already</source>
        <translation>이 회의에서 내보내져 다시 참가할 수 없습니다</translation>
    </message>
    <message>
        <source>no_user_open_video</source>
        <translation>비디오를 켠 사람이 없습니다</translation>
    </message>
    <message>
        <source>sync_layout_start_send</source>
        <translation>내 레이아웃이 모든 사람에게 표시됩니다</translation>
    </message>
    <message>
        <source>sync_layout_start_recv</source>
        <translation>호스트가 레이아웃을 모든 사람에게 표시하고 있습니다</translation>
    </message>
    <message>
        <source>sync_layout_start_failed</source>
        <translation>레이아웃을 동기화할 수 없습니다</translation>
    </message>
    <message>
        <source>sync_layout_cancel_send</source>
        <translation>레이아웃 동기화를 중지했습니다</translation>
    </message>
    <message>
        <source>sync_layout_cancel_recv</source>
        <translation>호스트가 레이아웃 동기화를 중지했습니다</translation>
    </message>
    <message>
        <source>sync_layout_cancel_failed</source>
        <translation>레이아웃 동기화를 중지할 수 없습니다</translation>
    </message>
    <message>
        <source>sync_layout_main_send</source>
        <translation>내 레이아웃이 모든 사람에게 표시되고 있습니다</translation>
    </message>
    <message>
        <source>sync_layout_main_recv</source>
        <translation>호스트의 레이아웃을 따르고 있습니다</translation>
    </message>
    <message>
        <source>sync_layout_switch_send</source>
        <translation>모든 사람의 레이아웃을 전환했습니다</translation>
    </message>
    <message>
        <source>sync_layout_has_been_sync</source>
        <translation>레이아웃이 동기화되었습니다</translation>
    </message>
    <message>
        <source>sync_layout_mode_gallery</source>
        <translation>갤러리</translation>
    </message>
    <message>
        <source>sync_layout_mode_speech</source>
        <translation>발표자</translation>
    </message>
    <message>
        <source>sync_layout_mode_side_by_side</source>
        <translation>나란히 보기</translation>
    </message>
    <message>
        <source>sync_layout_mode_embed</source>
        <translation>삽입 비디오</translation>
    </message>
    <message>
        <source>sync_layout_mode_data_only</source>
        <translation>콘텐츠만</translation>
    </message>
    <message>
        <source>sync_layout_enable_title</source>
        <translation>레이아웃 동기화</translation>
    </message>
    <message>
        <source>sync_layout_enable_tips</source>
        <translation>내 레이아웃을 모든 참가자에게 표시합니다</translation>
    </message>
    <message>
        <source>sync_layout_start_recv_p</source>
        <translation>%1님이 레이아웃을 모든 사람에게 표시하고 있습니다</translation>
    </message>
    <message>
        <source>sync_layout_cancel_recv_p</source>
        <translation>%1님이 레이아웃 동기화를 중지했습니다</translation>
    </message>
    <message>
        <source>sync_layout_embed_no_picture</source>
        <translation>표시할 비디오가 없습니다</translation>
    </message>
    <message>
        <source>sync_layout_embed_speaker_camera_off</source>
        <translation>발표자의 카메라가 꺼져 있습니다</translation>
    </message>
    <message>
        <source>press_esc_key_exit_full_screen</source>
        <translation>Esc 키를 눌러 전체 화면 종료</translation>
    </message>
    <message>
        <source>surface_menu_only_see_him_p</source>
        <translation>이 참가자만 보기</translation>
    </message>
    <message>
        <source>surface_menu_cancle_only_see_him_p</source>
        <translation>모든 참가자 다시 보기</translation>
    </message>
    <message>
        <source>surface_menu_give_permission_p</source>
        <translation>공유 허용</translation>
    </message>
    <message>
        <source>surface_menu_forbid_permission_p</source>
        <translation>공유 권한 해제</translation>
    </message>
    <message>
        <source>surface_menu_set_as_speaker_p</source>
        <translation>주 발표자로 지정</translation>
    </message>
    <message>
        <source>surface_menu_select_as_speaker_p</source>
        <translation>주 발표자 선택</translation>
    </message>
    <message>
        <source>current_using_back_camera</source>
        <translation>후면 카메라 사용 중</translation>
    </message>
    <message>
        <source>current_using_front_camera</source>
        <translation>전면 카메라 사용 중</translation>
    </message>
    <message>
        <source>interactive_video</source>
        <translation>비디오</translation>
    </message>
    <message>
        <source>switch_camera</source>
        <translation>카메라 전환</translation>
    </message>
    <message>
        <source>video_area</source>
        <translation>비디오 영역</translation>
    </message>
    <message>
        <source>back_to_video_mode</source>
        <translation>비디오로 돌아가기</translation>
    </message>
    <message>
        <source>go_to_share_mode</source>
        <translation>공유 콘텐츠로 이동</translation>
    </message>
    <message>
        <source>front_camera</source>
        <translation>전면 카메라</translation>
    </message>
    <message>
        <source>back_camera</source>
        <translation>후면 카메라</translation>
    </message>
    <message>
        <source>audio_only</source>
        <translation>오디오만</translation>
    </message>
    <message>
        <source>video_empty_tips</source>
        <translation>아직 비디오가 없습니다</translation>
    </message>
    <message>
        <source>audio_only_page_title</source>
        <translation>오디오 전용 모드</translation>
    </message>
    <message>
        <source>videoseats_empty</source>
        <translation>아직 다른 참가자가 없습니다</translation>
    </message>
    <message>
        <source>videoseats_empty_more</source>
        <translation>다른 사람을 회의에 초대하세요</translation>
    </message>
    <message>
        <source>audio_only_page_description</source>
        <translation>대역폭을 절약하기 위해 비디오가 꺼졌습니다. 듣고 말하기는 계속 가능합니다.</translation>
    </message>
    <message>
        <source>audio_only_page_turn_off_title</source>
        <translation>오디오 전용 모드 끄기</translation>
    </message>
    <message>
        <source>audio_only_turn_on_tips</source>
        <translation>오디오 전용 모드가 켜졌습니다</translation>
    </message>
    <message>
        <source>audio_only_turn_on_failed</source>
        <translation>오디오 전용 모드를 켤 수 없습니다</translation>
    </message>
    <message>
        <source>audio_only_tag_fluency</source>
        <translation>더 원활함</translation>
    </message>
    <message>
        <source>audio_only_tag_traffic</source>
        <translation>데이터 절약</translation>
    </message>
    <message>
        <source>audio_only_switch_title</source>
        <translation>오디오 전용 모드로 전환할까요?</translation>
    </message>
    <message>
        <source>audio_only_switch_tips</source>
        <translation>네트워크 상태가 좋지 않습니다. 원활한 회의를 위해 오디오 전용 모드로 전환할까요?</translation>
    </message>
    <message>
        <source>audio_only_switch_cancel</source>
        <translation>나중에</translation>
    </message>
    <message>
        <source>audio_only_switch_confirm</source>
        <translation>전환</translation>
    </message>
    <message>
        <source>audio_only_turn_off_tips</source>
        <translation>오디오 전용 모드가 꺼졌습니다</translation>
    </message>
    <message>
        <source>audio_only_turn_off_failed</source>
        <translation>오디오 전용 모드를 끌 수 없습니다</translation>
    </message>
    <message>
        <source>network_local_bad</source>
        <translation>네트워크 상태가 좋지 않습니다</translation>
    </message>
    <message>
        <source>network_remote_bad</source>
        <translation>이 참가자의 네트워크 상태가 좋지 않습니다</translation>
    </message>
    <message>
        <source>camera_preview_error</source>
        <translation>카메라 미리 보기를 표시할 수 없습니다</translation>
    </message>
    <message>
        <source>close_camera</source>
        <translation>비디오 중지</translation>
    </message>
    <message>
        <source>only_preview</source>
        <translation>미리 보기만</translation>
    </message>
    <message>
        <source>network_quality_bad_only_audio</source>
        <translation>네트워크 상태가 좋지 않아 오디오만 수신합니다.</translation>
    </message>
    <message>
        <source>screen_sharing_privacy_title</source>
        <translation>화면 기록 권한</translation>
    </message>
    <message>
        <source>window_sharing_privacy_title</source>
        <translation>창 공유 권한</translation>
    </message>
    <message>
        <source>screen_sharing_privacy_tip_mac_p</source>
        <translation>시스템 환경설정 &gt; 보안 및 개인 정보 보호에서 이 앱의 화면 기록을 허용하세요</translation>
    </message>
    <message>
        <source>window_cover_tip</source>
        <translation>공유 창을 가리는 다른 창도 함께 공유됩니다</translation>
    </message>
    <message>
        <source>window_sharing_privacy_tip_mac_p</source>
        <translation>창을 공유하려면 이 앱의 화면 기록을 허용하세요</translation>
    </message>
    <message>
        <source>file_closed_multi_share_module_text</source>
        <translation>공유 중인 파일이 닫혔습니다</translation>
    </message>
    <message>
        <source>share_srceen_need_show_normal_p</source>
        <translation>공유할 창은 최소화할 수 없습니다</translation>
    </message>
    <message>
        <source>share_computer_voice</source>
        <translation>컴퓨터 소리 공유</translation>
    </message>
    <message>
        <source>file_open_warning_free_space_limit</source>
        <translation>디스크 공간이 부족하여 파일을 열 수 없습니다</translation>
    </message>
    <message>
        <source>share_computer_voice_info</source>
        <translation>참가자도 내 컴퓨터 소리를 듣게 됩니다</translation>
    </message>
    <message>
        <source>starting_share</source>
        <translation>공유를 시작하는 중...</translation>
    </message>
    <message>
        <source>start_share_failed</source>
        <translation>공유를 시작할 수 없습니다</translation>
    </message>
    <message>
        <source>ending_share</source>
        <translation>공유를 중지하는 중...</translation>
    </message>
    <message>
        <source>end_share_failed</source>
        <translation>공유를 중지할 수 없습니다</translation>
    </message>
    <message>
        <source>make_sure_to_end_sharing</source>
        <translation>공유를 중지할까요?</translation>
    </message>
    <message>
        <source>open_blank_count_exceed_limit_p</source>
        <translation>화이트보드는 동시에 최대 %1개까지 열 수 있습니다</translation>
    </message>
    <message>
        <source>is_sharing_module</source>
        <translation>공유 중</translation>
    </message>
    <message>
        <source>guide_begin_sharing</source>
        <translation>"공유"를 클릭하여 화면, 파일 또는 화이트보드를 공유하세요</translation>
    </message>
    <message>
        <source>waiting_for_sharing</source>
        <translation>공유할 콘텐츠를 기다리는 중</translation>
    </message>
    <message>
        <source>await_host_to_come</source>
        <translation>호스트의 참가를 기다리는 중</translation>
    </message>
    <message>
        <source>sharing_media_file_now</source>
        <translation>미디어 파일을 공유하고 있습니다</translation>
    </message>
    <message>
        <source>open_media_file</source>
        <translation>미디어 파일 열기</translation>
    </message>
    <message>
        <source>media_play_beyond_limit</source>
        <translation>미디어 파일은 동시에 최대 3개까지 공유할 수 있습니다</translation>
    </message>
    <message>
        <source>end_current_media_play_and_begin_new_on</source>
        <translation>현재 공유를 중지하고 새 파일을 공유할까요?</translation>
    </message>
    <message>
        <source>media_play_file_error</source>
        <translation>미디어 파일을 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>media_play_path_error</source>
        <translation>미디어 파일을 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>media_play_codec_error</source>
        <translation>지원되지 않는 미디어 형식입니다</translation>
    </message>
    <message>
        <source>media_play_stream_not_supported</source>
        <translation>지원되지 않는 미디어 스트림입니다</translation>
    </message>
    <message>
        <source>media_play_demux_error</source>
        <translation>미디어 파일이 손상되었습니다</translation>
    </message>
    <message>
        <source>media_play_failed</source>
        <translation>재생 실패</translation>
    </message>
    <message>
        <source>stopped_by_remote</source>
        <translation>다른 참가자가 중지했습니다</translation>
    </message>
    <message>
        <source>sharing_is_paused</source>
        <translation>공유가 일시 정지되었습니다</translation>
    </message>
    <message>
        <source>sharing_media_file</source>
        <translation>미디어 파일 공유 중</translation>
    </message>
    <message>
        <source>share_desk_av_unsupported</source>
        <translation>화면을 공유하는 동안에는 미디어 파일을 공유할 수 없습니다</translation>
    </message>
    <message>
        <source>start_share_screen</source>
        <translation>화면 공유</translation>
    </message>
    <message>
        <source>end_share_screen</source>
        <translation>화면 공유 중지</translation>
    </message>
    <message>
        <source>sharing_screen</source>
        <translation>이미 다른 사람이 화면을 공유하고 있습니다</translation>
    </message>
    <message>
        <source>share_screen_av_unsupported</source>
        <translation>미디어 파일을 공유하는 동안에는 화면을 공유할 수 없습니다</translation>
    </message>
    <message>
        <source>operator_failure</source>
        <translation>작업에 실패했습니다</translation>
    </message>
    <message>
        <source>screen_sharing_interpreted</source>
        <translation>화면 공유가 중단되었습니다</translation>
    </message>
    <message>
        <source>screen_sharing_failure</source>
        <translation>화면 공유 실패</translation>
    </message>
    <message>
        <source>expand_all</source>
        <translation>모두 표시</translation>
    </message>
    <message>
        <source>only_look_self</source>
        <translation>나만 보기</translation>
    </message>
    <message>
        <source>someone_sharing_screen</source>
        <translation>%1님이 화면을 공유하고 있습니다</translation>
    </message>
    <message>
        <source>waiting_to_share_screen_p</source>
        <translation>%1님의 화면 공유를 기다리는 중...</translation>
    </message>
    <message>
        <source>make_sure_to_return_to_video_communication</source>
        <translation>%1님이 화면을 공유하고 있습니다. 비디오 화면으로 돌아갈까요?</translation>
    </message>
    <message>
        <source>screen_share_has_been_exited_p</source>
        <translation>%1님이 화면 공유를 중지했습니다</translation>
    </message>
    <message>
        <source>end_current_media_play_for_sharing_screen</source>
        <translation>화면을 공유하면 공유 중인 미디어 파일이 중지됩니다. 계속할까요?</translation>
    </message>
    <message>
        <source>make_sure_to_end_other_screen_sharing_p</source>
        <translation>%1님이 화면을 공유하고 있습니다. 공유를 중지할까요?</translation>
    </message>
    <message>
        <source>ending_sharing_current_module</source>
        <translation>공유를 중지하는 중...</translation>
    </message>
    <message>
        <source>end_sharing_current_module_failure</source>
        <translation>공유를 중지할 수 없습니다</translation>
    </message>
    <message>
        <source>you_have_ended_sharing_module</source>
        <translation>공유를 중지했습니다: </translation>
    </message>
    <message>
        <source>current_sharing_media_file_p</source>
        <translation>"%1"을(를) 공유하고 있습니다.</translation>
    </message>
    <message>
        <source>screen_share_failure_error_code_p</source>
        <translation>화면 공유 실패(오류 %1)</translation>
    </message>
    <message>
        <source>monitor_is_disconnected</source>
        <translation>공유 중인 모니터의 연결이 끊어져 화면 공유가 중지되었습니다.</translation>
    </message>
    <message>
        <source>external_monitor_is_disconnected</source>
        <translation>외부 모니터의 연결이 끊어져 화면 공유가 중지되었습니다.</translation>
    </message>
    <message>
        <source>screen_resolution_changed</source>
        <translation>화면 해상도가 변경되어 화면 공유가 중지되었습니다.</translation>
    </message>
    <message>
        <source>screen_sharing_endup_by_others</source>
        <translation>다른 참가자가 내 화면 공유를 중지했습니다</translation>
    </message>
    <message>
        <source>pending_stop_screen_share</source>
        <translation>화면 공유를 중지하는 중...</translation>
    </message>
    <message>
        <source>begin_sharing</source>
        <translation>공유 시작</translation>
    </message>
    <message>
        <source>your_share_window_is_close_title</source>
        <translation>공유 창이 닫힘</translation>
    </message>
    <message>
        <source>your_share_window_is_close</source>
        <translation>공유하던 창이 닫혀 화면 공유가 중지되었습니다.</translation>
    </message>
    <message>
        <source>share_window_is_minimized_title</source>
        <translation>공유 창이 최소화됨</translation>
    </message>
    <message>
        <source>share_window_is_minimized</source>
        <translation>공유 중인 창이 최소화되어 참가자가 볼 수 없습니다.</translation>
    </message>
    <message>
        <source>share_window_cover</source>
        <translation>공유 창이 다른 창에 가려져 있습니다</translation>
    </message>
    <message>
        <source>make_sure_to_end_screen_sharing</source>
        <translation>화면 공유를 중지할까요?</translation>
    </message>
    <message>
        <source>start_screen_sharing_now</source>
        <translation>지금 공유</translation>
    </message>
    <message>
        <source>screen_sharing_tool_begin</source>
        <translation>공유 시작</translation>
    </message>
    <message>
        <source>thumbnail_regionshare</source>
        <translation>화면 일부 공유</translation>
    </message>
    <message>
        <source>screen_sharing_failure_region_invalid</source>
        <translation>선택한 영역이 너무 작아 공유할 수 없습니다</translation>
    </message>
    <message>
        <source>stop_screen_share</source>
        <translation>공유 중지</translation>
    </message>
    <message>
        <source>tip_thumbnail_notexist</source>
        <translation>이 창은 더 이상 존재하지 않습니다</translation>
    </message>
    <message>
        <source>share_unstarted</source>
        <translation>공유가 아직 시작되지 않았습니다</translation>
    </message>
    <message>
        <source>share_opened_file</source>
        <translation>열린 파일 공유</translation>
    </message>
    <message>
        <source>end_share_opened_file</source>
        <translation>파일 공유 중지</translation>
    </message>
    <message>
        <source>play_pause</source>
        <translation>재생/일시 정지</translation>
    </message>
    <message>
        <source>play_fast_forward</source>
        <translation>빨리 감기</translation>
    </message>
    <message>
        <source>play_rewind</source>
        <translation>되감기</translation>
    </message>
    <message>
        <source>await_me_to_share</source>
        <translation>내 공유 대기 중</translation>
    </message>
    <message>
        <source>current_page_placeholder</source>
        <translation>현재 페이지</translation>
    </message>
    <message>
        <source>exit_fullscreen</source>
        <translation>전체 화면 종료</translation>
    </message>
    <message>
        <source>file_load_failed</source>
        <translation>파일을 불러올 수 없습니다</translation>
    </message>
    <message>
        <source>file_opened</source>
        <translation>열린 파일</translation>
    </message>
    <message>
        <source>finish_share</source>
        <translation>공유 중지</translation>
    </message>
    <message>
        <source>fullscreen</source>
        <translation>전체 화면</translation>
    </message>
    <message>
        <source>interactive_demonstration</source>
        <translation>프레젠테이션</translation>
    </message>
    <message>
        <source>media_await_playing</source>
        <translation>재생 대기 중</translation>
    </message>
    <message>
        <source>media_pausing</source>
        <translation>일시 정지됨</translation>
    </message>
    <message>
        <source>module_data_fetch_failed</source>
        <translation>공유 콘텐츠를 불러올 수 없습니다</translation>
    </message>
    <message>
        <source>module_load_failed</source>
        <translation>불러오기 실패</translation>
    </message>
    <message>
        <source>module_reload</source>
        <translation>다시 불러오기</translation>
    </message>
    <message>
        <source>screen</source>
        <translation>화면</translation>
    </message>
    <message>
        <source>share_await</source>
        <translation>공유 대기 중</translation>
    </message>
    <message>
        <source>share_screen_back_placeholder</source>
        <translation>회의로 돌아가기</translation>
    </message>
    <message>
        <source>share_screen_by_myself</source>
        <translation>화면을 공유하고 있습니다</translation>
    </message>
    <message>
        <source>share_screen_by_other</source>
        <translation>다른 사람이 화면을 공유하고 있습니다</translation>
    </message>
    <message>
        <source>share_screen_ended</source>
        <translation>화면 공유가 종료되었습니다</translation>
    </message>
    <message>
        <source>share_screen_finish</source>
        <translation>화면 공유 중지</translation>
    </message>
    <message>
        <source>share_screen_finished_by_other</source>
        <translation>상대방이 화면 공유를 중지했습니다</translation>
    </message>
    <message>
        <source>share_screen_placeholder</source>
        <translation>화면 공유</translation>
    </message>
    <message>
        <source>share_screen_started</source>
        <translation>화면 공유가 시작되었습니다</translation>
    </message>
    <message>
        <source>share_start</source>
        <translation>공유 시작</translation>
    </message>
    <message>
        <source>share_unauthorized</source>
        <translation>공유 권한이 없습니다</translation>
    </message>
    <message>
        <source>turn_page_failed</source>
        <translation>페이지를 넘길 수 없습니다</translation>
    </message>
    <message>
        <source>whiteboard</source>
        <translation>화이트보드</translation>
    </message>
    <message>
        <source>whiteboard_cooperation</source>
        <translation>화이트보드 공동 작업</translation>
    </message>
    <message>
        <source>whiteboard_create_failed</source>
        <translation>화이트보드를 만들 수 없습니다</translation>
    </message>
    <message>
        <source>whiteboard_create_module_failed</source>
        <translation>화이트보드를 공유할 수 없습니다</translation>
    </message>
    <message>
        <source>whiteboard_fetch_data_failed</source>
        <translation>화이트보드 내용을 불러올 수 없습니다</translation>
    </message>
    <message>
        <source>file_opened_video_empty_tips</source>
        <translation>비디오 없음</translation>
    </message>
    <message>
        <source>file_opened_count_tips</source>
        <translation>파일을 연 참가자</translation>
    </message>
    <message>
        <source>file_opened_count_tips_p</source>
        <translation>파일을 연 참가자:</translation>
    </message>
    <message>
        <source>file_opened_finish_tips</source>
        <translation>모든 참가자가 파일을 열었습니다</translation>
    </message>
    <message>
        <source>file_closed_share_module_title</source>
        <translation>파일이 닫힘</translation>
    </message>
    <message>
        <source>file_closed_share_module_text</source>
        <translation>공유 중인 파일이 닫혔습니다</translation>
    </message>
    <message>
        <source>file_closed_share_module_by_myself_tips</source>
        <translation>공유 중인 파일을 닫았습니다</translation>
    </message>
    <message>
        <source>make_sure_to_end_sharing_current_module</source>
        <translation>이 콘텐츠의 공유를 중지할까요?</translation>
    </message>
    <message>
        <source>file_closed_share_module_by_other_tips</source>
        <translation>다른 참가자가 공유 중인 파일을 닫았습니다</translation>
    </message>
    <message>
        <source>sb_have_ended_sharing_module</source>
        <translation> 공유가 종료되었습니다</translation>
    </message>
    <message>
        <source>file_opened_whiteboard_count_limit_warning</source>
        <translation>열 수 있는 화이트보드 수가 최대에 도달했습니다</translation>
    </message>
    <message>
        <source>file_opened_whiteboard_count_limit_warning_p</source>
        <translation>더 이상 화이트보드를 열 수 없습니다</translation>
    </message>
    <message>
        <source>file_opened_count_limit_warning</source>
        <translation>공유 파일 수가 최대에 도달했습니다</translation>
    </message>
    <message>
        <source>file_opened_count_limit_warning_p</source>
        <translation>파일은 동시에 최대 %1개까지 공유할 수 있습니다</translation>
    </message>
    <message>
        <source>file_opened_by_other_tips</source>
        <translation>다른 참가자가 연 파일입니다</translation>
    </message>
    <message>
        <source>file_opened_empty_text</source>
        <translation>열린 파일이 없습니다</translation>
    </message>
    <message>
        <source>file_opened_other_share_screen_tips</source>
        <translation>다른 사람이 화면을 공유하고 있습니다</translation>
    </message>
    <message>
        <source>back_to_video_mode_altert_title</source>
        <translation>비디오로 돌아가기</translation>
    </message>
    <message>
        <source>back_to_video_mode_altert_text</source>
        <translation>비디오 화면으로 돌아갈까요?</translation>
    </message>
    <message>
        <source>back_to_video_mode_from_screen_altert_title</source>
        <translation>비디오로 돌아가기</translation>
    </message>
    <message>
        <source>back_to_video_mode_from_screen_altert_text</source>
        <translation>비디오 화면으로 돌아가면 화면 공유가 중지됩니다. 계속할까요?</translation>
    </message>
    <message>
        <source>back_to_video_mode_from_screen_altert_text_self</source>
        <translation>비디오 화면으로 돌아가면 내 화면 공유가 중지됩니다. 계속할까요?</translation>
    </message>
    <message>
        <source>meetingRoom_no_permission_tips</source>
        <translation>이 회의에서 공유할 권한이 없습니다</translation>
    </message>
    <message>
        <source>share_screen_version_too_low</source>
        <translation>현재 버전이 너무 오래되어 화면을 공유할 수 없습니다. 업데이트하세요.</translation>
    </message>
    <message>
        <source>share_screen_device_not_support</source>
        <translation>이 기기는 화면 공유를 지원하지 않습니다</translation>
    </message>
    <message>
        <source>share_screen_ended_button_text</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>share_screen_sharing_share_other_title</source>
        <translation>다른 항목 공유</translation>
    </message>
    <message>
        <source>share_screen_sharing_share_other_tips</source>
        <translation>다른 항목을 공유하면 현재 화면 공유가 중지됩니다. 계속할까요?</translation>
    </message>
    <message>
        <source>share_screen_ended_tips</source>
        <translation>내 화면 공유가 종료되었습니다</translation>
    </message>
    <message>
        <source>share_screen_ended_others_tips</source>
        <translation>화면 공유가 종료되었습니다</translation>
    </message>
    <message>
        <source>share_screen_share_in_tips</source>
        <translation>화면을 공유하고 있습니다</translation>
    </message>
    <message>
        <source>share_screen_resume_permission_tips</source>
        <translation>다시 공유할 수 있습니다</translation>
    </message>
    <message>
        <source>share_screen_other_sharing_tips</source>
        <translation>다른 참가자가 화면을 공유하고 있습니다</translation>
    </message>
    <message>
        <source>share_screen_end_sharing_title</source>
        <translation>공유 중지</translation>
    </message>
    <message>
        <source>share_screen_end_sharing_tips</source>
        <translation>화면 공유를 중지할까요?</translation>
    </message>
    <message>
        <source>share_screen_other_end_sharing_tips</source>
        <translation>상대방의 화면 공유를 중지할까요?</translation>
    </message>
    <message>
        <source>share_screen_back_video_tips</source>
        <translation>비디오 화면으로 돌아가기</translation>
    </message>
    <message>
        <source>share_screen_waiting_text</source>
        <translation>공유 화면을 기다리는 중...</translation>
    </message>
    <message>
        <source>share_screen_sharing_by_myself_tips</source>
        <translation>화면을 공유하고 있습니다</translation>
    </message>
    <message>
        <source>support_file_type</source>
        <translation>지원되는 파일 형식</translation>
    </message>
    <message>
        <source>share_screen_end_self_sharing_tips</source>
        <translation>내 화면 공유를 중지할까요?</translation>
    </message>
    <message>
        <source>screen_share_title</source>
        <translation>화면 공유</translation>
    </message>
    <message>
        <source>whiteboard_name</source>
        <translation>화이트보드</translation>
    </message>
    <message>
        <source>media_play</source>
        <translation>재생</translation>
    </message>
    <message>
        <source>volume_adjust</source>
        <translation>볼륨</translation>
    </message>
    <message>
        <source>canvas_selection</source>
        <translation>선택</translation>
    </message>
    <message>
        <source>toolbar_media_file</source>
        <translation>미디어 파일</translation>
    </message>
    <message>
        <source>make_sure_to_end_sharing_2_p</source>
        <translation>공유를 중지할까요?</translation>
    </message>
    <message>
        <source>unfold_view_all_p</source>
        <translation>모두 표시</translation>
    </message>
    <message>
        <source>media_waiting_text</source>
        <translation>미디어 파일을 기다리는 중...</translation>
    </message>
    <message>
        <source>media_waiting_text_p</source>
        <translation>%1님이 공유하는 미디어 파일을 기다리는 중...</translation>
    </message>
    <message>
        <source>close_whiteboard_tip</source>
        <translation>모든 사람에게서 화이트보드가 닫힙니다.</translation>
    </message>
    <message>
        <source>close_media_tip</source>
        <translation>모든 사람에게서 미디어 파일 재생이 중지됩니다.</translation>
    </message>
    <message>
        <source>close_screen_share_tip</source>
        <translation>모든 사람에게서 화면 공유가 중지됩니다.</translation>
    </message>
    <message>
        <source>close_file_tip</source>
        <translation>모든 사람에게서 파일이 닫힙니다.</translation>
    </message>
    <message>
        <source>sharing_media_to_share_screen</source>
        <translation>미디어 파일 공유를 중지하고 화면을 공유할까요?</translation>
    </message>
    <message>
        <source>file_cell_tips_transcoding</source>
        <translation>변환 중</translation>
    </message>
    <message>
        <source>fill_cell_tips_transcode_fail</source>
        <translation>변환 실패</translation>
    </message>
    <message>
        <source>file_cell_tips_transcode_fail_click_retry</source>
        <translation>변환에 실패했습니다. 클릭하여 다시 시도하세요.</translation>
    </message>
    <message>
        <source>file_my_cloud_disk</source>
        <translation>내 클라우드 드라이브</translation>
    </message>
    <message>
        <source>file_enterprise_cloud_disk</source>
        <translation>회사 클라우드 드라이브</translation>
    </message>
    <message>
        <source>file_time_today</source>
        <translation>오늘</translation>
    </message>
    <message>
        <source>file_time_yestoday</source>
        <translation>어제</translation>
    </message>
    <message>
        <source>file_support_types</source>
        <translation>지원 형식</translation>
    </message>
    <message>
        <source>file_cache</source>
        <translation>캐시</translation>
    </message>
    <message>
        <source>file_save_as</source>
        <translation>다른 이름으로 저장</translation>
    </message>
    <message>
        <source>file_save_as_succeeded</source>
        <translation>저장됨</translation>
    </message>
    <message>
        <source>file_save_as_failed</source>
        <translation>파일을 저장할 수 없습니다</translation>
    </message>
    <message>
        <source>file_cancel_upload_alert_msg</source>
        <translation>업로드를 취소할까요?</translation>
    </message>
    <message>
        <source>file_cancel_upload_confirm</source>
        <translation>업로드 취소</translation>
    </message>
    <message>
        <source>file_cancel_upload_cancel</source>
        <translation>계속 업로드</translation>
    </message>
    <message>
        <source>file_cancel_upload_exit_room_alert_msg</source>
        <translation>파일을 업로드하는 중입니다. 회의에서 나가면 업로드가 취소됩니다. 그래도 나갈까요?</translation>
    </message>
    <message>
        <source>file_cancel_upload_leave_room_alert_msg</source>
        <translation>파일을 업로드하는 중입니다. 회의에서 나가면 업로드가 취소됩니다. 그래도 나갈까요?</translation>
    </message>
    <message>
        <source>file_cancel_upload_end_room_alert_msg</source>
        <translation>파일을 업로드하는 중입니다. 회의를 종료하면 업로드가 취소됩니다. 그래도 종료할까요?</translation>
    </message>
    <message>
        <source>file_open_failed_redownload</source>
        <translation>파일을 열 수 없습니다. 다시 다운로드할까요?</translation>
    </message>
    <message>
        <source>file_upload_failed</source>
        <translation>업로드 실패</translation>
    </message>
    <message>
        <source>file_delete_alert_title</source>
        <translation>파일 삭제</translation>
    </message>
    <message>
        <source>file_delete_my_file_alert_msg</source>
        <translation>이 파일을 삭제할까요? 삭제하면 복원할 수 없습니다.</translation>
    </message>
    <message>
        <source>file_delete_company_file_alert_msg</source>
        <translation>회사 클라우드 드라이브에서 이 파일을 삭제할까요? 삭제하면 복원할 수 없습니다.</translation>
    </message>
    <message>
        <source>file_deleting</source>
        <translation>삭제 중...</translation>
    </message>
    <message>
        <source>file_delete_succeeded</source>
        <translation>삭제됨</translation>
    </message>
    <message>
        <source>file_delete_failed</source>
        <translation>파일을 삭제할 수 없습니다</translation>
    </message>
    <message>
        <source>file_select_count</source>
        <translation>선택됨</translation>
    </message>
    <message>
        <source>file_select_count_p</source>
        <translation>%1개 선택됨</translation>
    </message>
    <message>
        <source>file_select_all</source>
        <translation>모두 선택</translation>
    </message>
    <message>
        <source>file_deselect_all</source>
        <translation>모두 선택 해제</translation>
    </message>
    <message>
        <source>file_cell_tips_uploading</source>
        <translation>업로드 중</translation>
    </message>
    <message>
        <source>file_cell_tips_upload_success</source>
        <translation>업로드됨</translation>
    </message>
    <message>
        <source>file_cell_tips_upload_fail</source>
        <translation>업로드 실패</translation>
    </message>
    <message>
        <source>file_cell_tips_upload_fail_click_retry</source>
        <translation>업로드에 실패했습니다. 클릭하여 다시 시도하세요.</translation>
    </message>
    <message>
        <source>file_cell_tips_caching</source>
        <translation>캐시하는 중</translation>
    </message>
    <message>
        <source>file_cell_tips_cache_failed</source>
        <translation>캐시 실패</translation>
    </message>
    <message>
        <source>file_cell_tips_cache_failed_deleted</source>
        <translation>캐시 실패: 파일이 삭제되었습니다</translation>
    </message>
    <message>
        <source>file_cell_tips_open_failed_deleted</source>
        <translation>파일을 열 수 없습니다: 파일이 삭제되었습니다</translation>
    </message>
    <message>
        <source>file_open_folder</source>
        <translation>폴더 열기</translation>
    </message>
    <message>
        <source>file_btn_folder_create</source>
        <translation>새 폴더</translation>
    </message>
    <message>
        <source>file_folder_create_prefix</source>
        <translation>새 폴더</translation>
    </message>
    <message>
        <source>file_move_to</source>
        <translation>이동</translation>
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
        <translation>이름이 변경되었습니다</translation>
    </message>
    <message>
        <source>file_tips_rename_failed</source>
        <translation>이름 변경 실패</translation>
    </message>
    <message>
        <source>file_tips_folder_create_success</source>
        <translation>폴더가 만들어졌습니다</translation>
    </message>
    <message>
        <source>file_tips_folder_create_failed</source>
        <translation>폴더를 만들 수 없습니다</translation>
    </message>
    <message>
        <source>file_open</source>
        <translation>열기</translation>
    </message>
    <message>
        <source>file_rename</source>
        <translation>이름 바꾸기</translation>
    </message>
    <message>
        <source>file_remove</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>file_move_to_target_select</source>
        <translation>대상 폴더 선택</translation>
    </message>
    <message>
        <source>file_move_to_failed</source>
        <translation>이동 실패</translation>
    </message>
    <message>
        <source>file_move_to_success</source>
        <translation>이동됨</translation>
    </message>
    <message>
        <source>file_extension</source>
        <translation>형식</translation>
    </message>
    <message>
        <source>file_extension_p</source>
        <translation>지원 형식: %1</translation>
    </message>
    <message>
        <source>file_extension_title</source>
        <translation>지원되는 파일 형식</translation>
    </message>
    <message>
        <source>file_upload_files</source>
        <translation>파일 업로드</translation>
    </message>
    <message>
        <source>file_upload_folders</source>
        <translation>폴더 업로드</translation>
    </message>
    <message>
        <source>file_upload_exceed_limit_count</source>
        <translation>한 번에 최대 50개 파일을 업로드할 수 있습니다</translation>
    </message>
    <message>
        <source>today</source>
        <translation>오늘</translation>
    </message>
    <message>
        <source>yesterday</source>
        <translation>어제</translation>
    </message>
    <message>
        <source>file_tips_refresh_succeeded</source>
        <translation>새로 고침됨</translation>
    </message>
    <message>
        <source>file_tips_refresh_failed</source>
        <translation>새로 고침 실패</translation>
    </message>
    <message>
        <source>file_tips_refresh_refreshing</source>
        <translation>새로 고치는 중...</translation>
    </message>
    <message>
        <source>file_tips_folder_cannot_modify_uploading</source>
        <translation>폴더의 파일을 업로드하는 중이므로 변경할 수 없습니다</translation>
    </message>
    <message>
        <source>file_tips_folder_cannot_modify_uploadFailed</source>
        <translation>업로드가 완료되지 않은 파일이 있어 폴더를 변경할 수 없습니다</translation>
    </message>
    <message>
        <source>file_upload_failed_sheet_limit</source>
        <translation>업로드 실패: 스프레드시트의 시트가 너무 많습니다</translation>
    </message>
    <message>
        <source>file_upload_failed_file_encrypt</source>
        <translation>업로드 실패: 암호로 보호된 파일입니다</translation>
    </message>
    <message>
        <source>file_upload_failed_file_limit</source>
        <translation>업로드 실패: 파일이 %d MB보다 큽니다</translation>
    </message>
    <message>
        <source>file_upload_failed_txt_limit</source>
        <translation>업로드 실패: 텍스트 파일이 너무 큽니다</translation>
    </message>
    <message>
        <source>file_header_name</source>
        <translation>이름</translation>
    </message>
    <message>
        <source>file_header_size</source>
        <translation>크기</translation>
    </message>
    <message>
        <source>file_header_modification_time</source>
        <translation>수정한 날짜</translation>
    </message>
    <message>
        <source>file_password_protection</source>
        <translation>암호로 보호된 파일입니다</translation>
    </message>
    <message>
        <source>file_txt_size_limit</source>
        <translation>텍스트 파일은 2MB 미만이어야 합니다</translation>
    </message>
    <message>
        <source>file_excel_sheet_limit</source>
        <translation>스프레드시트에는 시트가 최대 10개까지 있을 수 있습니다</translation>
    </message>
    <message>
        <source>file_excel_size_limit</source>
        <translation>스프레드시트가 너무 큽니다</translation>
    </message>
    <message>
        <source>uploading_file</source>
        <translation>업로드 중...</translation>
    </message>
    <message>
        <source>file_existed</source>
        <translation>파일이 이미 있습니다</translation>
    </message>
    <message>
        <source>upload_file_format_unsupported</source>
        <translation>지원되지 않는 파일 형식입니다</translation>
    </message>
    <message>
        <source>upload_file_failed</source>
        <translation>업로드 실패</translation>
    </message>
    <message>
        <source>delete_file_alert_title</source>
        <translation>파일 삭제</translation>
    </message>
    <message>
        <source>delete_file_alert_tips</source>
        <translation>선택한 파일을 삭제할까요?</translation>
    </message>
    <message>
        <source>deleting_file</source>
        <translation>삭제 중...</translation>
    </message>
    <message>
        <source>delete_file_succeeded</source>
        <translation>삭제됨</translation>
    </message>
    <message>
        <source>delete_file_failed</source>
        <translation>파일을 삭제할 수 없습니다</translation>
    </message>
    <message>
        <source>secondary_confirmation_delete_files_p</source>
        <translation>선택한 파일을 삭제할까요?</translation>
    </message>
    <message>
        <source>secondary_confirmation_delete_file_p</source>
        <translation>이 파일을 삭제할까요?</translation>
    </message>
    <message>
        <source>opening_file</source>
        <translation>파일을 여는 중...</translation>
    </message>
    <message>
        <source>open_file_failed</source>
        <translation>파일을 열 수 없습니다</translation>
    </message>
    <message>
        <source>total_file</source>
        <translation>모든 파일</translation>
    </message>
    <message>
        <source>right_button_upload_file</source>
        <translation>파일 업로드</translation>
    </message>
    <message>
        <source>delete_chosen_files</source>
        <translation>선택 항목 삭제</translation>
    </message>
    <message>
        <source>share_file</source>
        <translation>파일 공유</translation>
    </message>
    <message>
        <source>delete_file</source>
        <translation>파일 삭제</translation>
    </message>
    <message>
        <source>cancel_upload_file</source>
        <translation>업로드 취소</translation>
    </message>
    <message>
        <source>confirm_to_close_file_title</source>
        <translation>파일 닫기</translation>
    </message>
    <message>
        <source>confirm_to_close_file_tips</source>
        <translation>파일을 닫을까요?</translation>
    </message>
    <message>
        <source>confirm_to_delete_file_title</source>
        <translation>파일 삭제</translation>
    </message>
    <message>
        <source>confirm_to_delete_file_tips</source>
        <translation>파일을 삭제할까요?</translation>
    </message>
    <message>
        <source>download_file_failed</source>
        <translation>파일을 다운로드할 수 없습니다</translation>
    </message>
    <message>
        <source>file_close_description</source>
        <translation>모든 사람에게서 파일이 닫힙니다</translation>
    </message>
    <message>
        <source>file_closing</source>
        <translation>닫는 중...</translation>
    </message>
    <message>
        <source>file_delete</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>file_delete_description</source>
        <translation>파일이 삭제되며 복원할 수 없습니다</translation>
    </message>
    <message>
        <source>file_format_unsupported</source>
        <translation>지원되지 않는 파일 형식입니다</translation>
    </message>
    <message>
        <source>file_get_data_failed</source>
        <translation>파일 데이터를 불러올 수 없습니다</translation>
    </message>
    <message>
        <source>file_get_failed</source>
        <translation>파일을 불러올 수 없습니다</translation>
    </message>
    <message>
        <source>file_loading</source>
        <translation>불러오는 중...</translation>
    </message>
    <message>
        <source>file_not_existed</source>
        <translation>파일이 없습니다</translation>
    </message>
    <message>
        <source>file_open_failed</source>
        <translation>파일을 열 수 없습니다</translation>
    </message>
    <message>
        <source>file_open_failed_p</source>
        <translation>파일을 열 수 없습니다</translation>
    </message>
    <message>
        <source>file_open_failed_error</source>
        <translation>오류가 발생하여 파일을 열 수 없습니다</translation>
    </message>
    <message>
        <source>file_open_unauthorized</source>
        <translation>이 파일을 열 권한이 없습니다</translation>
    </message>
    <message>
        <source>file_unknown_name</source>
        <translation>알 수 없는 파일</translation>
    </message>
    <message>
        <source>file_upload_exceed_limit_size</source>
        <translation>파일이 너무 커서 업로드할 수 없습니다</translation>
    </message>
    <message>
        <source>file_upload_failed_icloud_unauthorized</source>
        <translation>업로드 실패: 파일에 접근할 수 없습니다</translation>
    </message>
    <message>
        <source>file_uploading</source>
        <translation>업로드 중...</translation>
    </message>
    <message>
        <source>my_file</source>
        <translation>내 파일</translation>
    </message>
    <message>
        <source>open_folder_failed</source>
        <translation>폴더를 열 수 없습니다</translation>
    </message>
    <message>
        <source>opened_file</source>
        <translation>열린 파일</translation>
    </message>
    <message>
        <source>request_authorization_album</source>
        <translation>사진에 접근할 수 있는 권한이 필요합니다</translation>
    </message>
    <message>
        <source>shared_folder</source>
        <translation>공유 폴더</translation>
    </message>
    <message>
        <source>upload_file</source>
        <translation>파일 업로드</translation>
    </message>
    <message>
        <source>upload_file_dir_error</source>
        <translation>폴더를 업로드할 수 없습니다</translation>
    </message>
    <message>
        <source>upload_file_exceed_max_size</source>
        <translation>파일이 업로드 한도보다 큽니다</translation>
    </message>
    <message>
        <source>upload_file_failed_no_access</source>
        <translation>업로드 실패: 파일을 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>upload_picture</source>
        <translation>사진 업로드</translation>
    </message>
    <message>
        <source>doc_not_authorized</source>
        <translation>이 문서를 사용할 권한이 없습니다</translation>
    </message>
    <message>
        <source>upload_file_request_access</source>
        <translation>업로드하려면 파일에 접근할 수 있는 권한이 필요합니다</translation>
    </message>
    <message>
        <source>file_sharing</source>
        <translation>공유 중</translation>
    </message>
    <message>
        <source>file_company_empty</source>
        <translation>회사 클라우드 드라이브가 비어 있습니다</translation>
    </message>
    <message>
        <source>file_my_file_empty</source>
        <translation>아직 파일이 없습니다. 파일을 업로드하면 회의에서 공유할 수 있습니다.</translation>
    </message>
    <message>
        <source>word_file</source>
        <translation>Word 문서</translation>
    </message>
    <message>
        <source>ppt_file</source>
        <translation>프레젠테이션</translation>
    </message>
    <message>
        <source>pdf_file</source>
        <translation>PDF 문서</translation>
    </message>
    <message>
        <source>image_file</source>
        <translation>이미지</translation>
    </message>
    <message>
        <source>excel_file</source>
        <translation>스프레드시트</translation>
    </message>
    <message>
        <source>txt_file</source>
        <translation>텍스트 파일</translation>
    </message>
    <message>
        <source>record_open_folder_when_finished</source>
        <translation>녹화가 끝나면 폴더 열기</translation>
    </message>
    <message>
        <source>system_settings_video_beauty</source>
        <translation>뷰티 필터</translation>
    </message>
    <message>
        <source>video_beauty_description</source>
        <translation>비디오에서 피부를 매끄럽게 보정합니다</translation>
    </message>
    <message>
        <source>video_beauty_init_failed</source>
        <translation>뷰티 필터를 시작할 수 없습니다</translation>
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
        <translation>회의 참가 시</translation>
    </message>
    <message>
        <source>log_uploading</source>
        <translation>로그 업로드 중...</translation>
    </message>
    <message>
        <source>log_upload_success</source>
        <translation>로그가 업로드되었습니다</translation>
    </message>
    <message>
        <source>log_upload_fail</source>
        <translation>로그를 업로드할 수 없습니다</translation>
    </message>
    <message>
        <source>log_upload_fail_p</source>
        <translation>로그를 업로드할 수 없습니다(오류 %1)</translation>
    </message>
    <message>
        <source>settings_lang_switch_title</source>
        <translation>언어</translation>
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
        <translation>언어 변경</translation>
    </message>
    <message>
        <source>settings_lang_switch_dlg_tip</source>
        <translation>새 언어는 앱을 다시 시작한 후 적용됩니다. 지금 다시 시작할까요?</translation>
    </message>
    <message>
        <source>account_security_settings</source>
        <translation>계정 보안</translation>
    </message>
    <message>
        <source>device_manage_title</source>
        <translation>로그인된 기기</translation>
    </message>
    <message>
        <source>device_manage_tip_p</source>
        <translation>더 이상 사용하지 않는 기기는 로그아웃할 수 있습니다</translation>
    </message>
    <message>
        <source>device_manage_local_machine</source>
        <translation>이 기기</translation>
    </message>
    <message>
        <source>device_manage_already_login</source>
        <translation>로그인됨</translation>
    </message>
    <message>
        <source>device_manage_offline</source>
        <translation>오프라인</translation>
    </message>
    <message>
        <source>device_manager_force_offline</source>
        <translation>로그아웃</translation>
    </message>
    <message>
        <source>device_manager_force_offline_confirm</source>
        <translation>이 기기를 로그아웃할까요?</translation>
    </message>
    <message>
        <source>device_manager_kickout_failed</source>
        <translation>기기를 로그아웃할 수 없습니다</translation>
    </message>
    <message>
        <source>device_manage_desktop</source>
        <translation>컴퓨터</translation>
    </message>
    <message>
        <source>device_manage_mobile</source>
        <translation>모바일 기기</translation>
    </message>
    <message>
        <source>device_manage_id_de</source>
        <translation>기기</translation>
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
        <translation>웹</translation>
    </message>
    <message>
        <source>log_upload_limited</source>
        <translation>최근에 로그를 업로드했습니다. 잠시 후 다시 시도하세요.</translation>
    </message>
    <message>
        <source>open_folder</source>
        <translation>폴더 열기</translation>
    </message>
    <message>
        <source>previous_page</source>
        <translation>이전 페이지</translation>
    </message>
    <message>
        <source>next_page</source>
        <translation>다음 페이지</translation>
    </message>
    <message>
        <source>about_app_name_placeholder</source>
        <translation>Rilo 화상회의</translation>
    </message>
    <message>
        <source>about_privacy</source>
        <translation>개인정보 처리방침</translation>
    </message>
    <message>
        <source>about_terms</source>
        <translation>서비스 약관</translation>
    </message>
    <message>
        <source>brush</source>
        <translation>펜</translation>
    </message>
    <message>
        <source>camera</source>
        <translation>카메라</translation>
    </message>
    <message>
        <source>clear_cache_done</source>
        <translation>캐시가 삭제되었습니다</translation>
    </message>
    <message>
        <source>clear_cache_placeholder</source>
        <translation>캐시 삭제</translation>
    </message>
    <message>
        <source>compress_log_file_failed</source>
        <translation>로그 파일을 압축할 수 없습니다</translation>
    </message>
    <message>
        <source>pointer</source>
        <translation>포인터</translation>
    </message>
    <message>
        <source>cursor</source>
        <translation>커서</translation>
    </message>
    <message>
        <source>device</source>
        <translation>기기</translation>
    </message>
    <message>
        <source>ellipse</source>
        <translation>타원</translation>
    </message>
    <message>
        <source>eraser</source>
        <translation>지우개</translation>
    </message>
    <message>
        <source>file</source>
        <translation>파일</translation>
    </message>
    <message>
        <source>log_share_description</source>
        <translation>로그를 공유하여 문제를 찾는 데 도움을 주세요</translation>
    </message>
    <message>
        <source>log_share_failed</source>
        <translation>로그를 공유할 수 없습니다</translation>
    </message>
    <message>
        <source>log_upload</source>
        <translation>로그 업로드</translation>
    </message>
    <message>
        <source>log_upload_description</source>
        <translation>로그를 업로드하여 문제를 찾고 해결하는 데 도움을 주세요</translation>
    </message>
    <message>
        <source>log_upload_failed</source>
        <translation>로그를 업로드할 수 없습니다</translation>
    </message>
    <message>
        <source>log_uploaded</source>
        <translation>로그가 업로드되었습니다</translation>
    </message>
    <message>
        <source>marker</source>
        <translation>형광펜</translation>
    </message>
    <message>
        <source>memory_low_warning</source>
        <translation>컴퓨터 메모리가 부족합니다</translation>
    </message>
    <message>
        <source>microphone</source>
        <translation>마이크</translation>
    </message>
    <message>
        <source>rectangle</source>
        <translation>사각형</translation>
    </message>
    <message>
        <source>revoke_1</source>
        <translation>실행 취소</translation>
    </message>
    <message>
        <source>revoke_2</source>
        <translation>실행 취소</translation>
    </message>
    <message>
        <source>screen_share</source>
        <translation>화면 공유</translation>
    </message>
    <message>
        <source>sd_card_unavailable</source>
        <translation>저장공간을 사용할 수 없습니다</translation>
    </message>
    <message>
        <source>share_screen</source>
        <translation>화면 공유</translation>
    </message>
    <message>
        <source>speaker</source>
        <translation>스피커</translation>
    </message>
    <message>
        <source>system_settings</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>system_settings_clear_cache</source>
        <translation>캐시 삭제</translation>
    </message>
    <message>
        <source>system_settings_mute_mic_joining</source>
        <translation>회의 참가 시 마이크 음소거</translation>
    </message>
    <message>
        <source>system_settings_video_fill</source>
        <translation>비디오로 영역 채우기</translation>
    </message>
    <message>
        <source>system_settings_video_mirror</source>
        <translation>내 비디오 좌우 반전</translation>
    </message>
    <message>
        <source>system_settings_warning_cellular</source>
        <translation>모바일 데이터 사용 알림</translation>
    </message>
    <message>
        <source>system_settings_warning_cellular_description</source>
        <translation>회의에서 모바일 데이터를 사용하기 전에 묻기</translation>
    </message>
    <message>
        <source>toolbar_about</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>video_fill_description</source>
        <translation>비디오가 전체 영역을 채우며 일부가 잘릴 수 있습니다</translation>
    </message>
    <message>
        <source>feedback</source>
        <translation>피드백</translation>
    </message>
    <message>
        <source>feedback_question_type</source>
        <translation>문의 유형</translation>
    </message>
    <message>
        <source>feedback_question_type_hint</source>
        <translation>문의 유형을 선택하세요</translation>
    </message>
    <message>
        <source>functional_advice</source>
        <translation>기능 제안</translation>
    </message>
    <message>
        <source>functional_advice_desc</source>
        <translation>새로운 기능이나 개선 아이디어</translation>
    </message>
    <message>
        <source>product_experience</source>
        <translation>사용 편의성</translation>
    </message>
    <message>
        <source>product_experience_desc</source>
        <translation>사용하거나 이해하기 어려운 점</translation>
    </message>
    <message>
        <source>program_failure</source>
        <translation>오류</translation>
    </message>
    <message>
        <source>program_failure_desc</source>
        <translation>충돌, 오류 또는 작동하지 않는 기능</translation>
    </message>
    <message>
        <source>feedback_others</source>
        <translation>기타</translation>
    </message>
    <message>
        <source>feedback_others_desc</source>
        <translation>그 밖의 모든 것</translation>
    </message>
    <message>
        <source>feedback_question</source>
        <translation>설명</translation>
    </message>
    <message>
        <source>feedback_question_hint</source>
        <translation>문제나 제안 사항을 설명해 주세요</translation>
    </message>
    <message>
        <source>contact_information</source>
        <translation>연락처</translation>
    </message>
    <message>
        <source>contact_information_hint</source>
        <translation>휴대폰 번호 또는 이메일(선택 사항)</translation>
    </message>
    <message>
        <source>select_question_type_plz</source>
        <translation>문의 유형을 선택하세요</translation>
    </message>
    <message>
        <source>thanks_for_your_feedback</source>
        <translation>피드백을 보내 주셔서 감사합니다</translation>
    </message>
    <message>
        <source>submit_failed</source>
        <translation>제출 실패</translation>
    </message>
    <message>
        <source>save_mode</source>
        <translation>데이터 절약 모드</translation>
    </message>
    <message>
        <source>save_mode_describe</source>
        <translation>비디오 화질을 낮춰 데이터 사용량을 줄입니다</translation>
    </message>
    <message>
        <source>settings_video_mirror_tip</source>
        <translation>좌우 반전된 비디오는 나에게만 보입니다</translation>
    </message>
    <message>
        <source>join_conference_close_camera</source>
        <translation>회의 참가 시 카메라 끄기</translation>
    </message>
    <message>
        <source>default_device</source>
        <translation>기본 기기</translation>
    </message>
    <message>
        <source>video_settings</source>
        <translation>비디오</translation>
    </message>
    <message>
        <source>camera_preview</source>
        <translation>카메라 미리보기</translation>
    </message>
    <message>
        <source>clarity</source>
        <translation>화질</translation>
    </message>
    <message>
        <source>test_stop</source>
        <translation>테스트 중지</translation>
    </message>
    <message>
        <source>mictest_start</source>
        <translation>마이크 테스트</translation>
    </message>
    <message>
        <source>audio_settings</source>
        <translation>오디오</translation>
    </message>
    <message>
        <source>volume</source>
        <translation>볼륨</translation>
    </message>
    <message>
        <source>microphone_autovolume</source>
        <translation>마이크 볼륨 자동 조정</translation>
    </message>
    <message>
        <source>speaker_test</source>
        <translation>스피커 테스트</translation>
    </message>
    <message>
        <source>switch_lang</source>
        <translation>언어</translation>
    </message>
    <message>
        <source>about_us</source>
        <translation>회사 소개</translation>
    </message>
    <message>
        <source>chinese</source>
        <translation>중국어</translation>
    </message>
    <message>
        <source>english</source>
        <translation>영어</translation>
    </message>
    <message>
        <source>record_path_not_allow</source>
        <translation>이 폴더에는 녹화를 저장할 수 없습니다. 다른 폴더를 선택하세요.</translation>
    </message>
    <message>
        <source>clearing_cache</source>
        <translation>캐시 삭제 중...</translation>
    </message>
    <message>
        <source>standard_definition</source>
        <translation>표준</translation>
    </message>
    <message>
        <source>high_definition</source>
        <translation>고화질</translation>
    </message>
    <message>
        <source>ultra_definition</source>
        <translation>초고화질</translation>
    </message>
    <message>
        <source>video_quality</source>
        <translation>비디오 화질</translation>
    </message>
    <message>
        <source>video_quality_sel</source>
        <translation>비디오 화질</translation>
    </message>
    <message>
        <source>resolution_sel</source>
        <translation>해상도</translation>
    </message>
    <message>
        <source>bitrate</source>
        <translation>비트 전송률</translation>
    </message>
    <message>
        <source>framerate</source>
        <translation>프레임 속도</translation>
    </message>
    <message>
        <source>network_quality</source>
        <translation>네트워크</translation>
    </message>
    <message>
        <source>rtt</source>
        <translation>왕복 시간: </translation>
    </message>
    <message>
        <source>pklostrate</source>
        <translation>패킷 손실률: </translation>
    </message>
    <message>
        <source>statistics</source>
        <translation>통계</translation>
    </message>
    <message>
        <source>cpu</source>
        <translation>CPU</translation>
    </message>
    <message>
        <source>memory</source>
        <translation>메모리</translation>
    </message>
    <message>
        <source>record_area_msg</source>
        <translation>녹화할 대상 선택</translation>
    </message>
    <message>
        <source>record_settings</source>
        <translation>녹화</translation>
    </message>
    <message>
        <source>record_area</source>
        <translation>녹화 영역</translation>
    </message>
    <message>
        <source>record_format</source>
        <translation>녹화 형식</translation>
    </message>
    <message>
        <source>record_save_as</source>
        <translation>녹화 저장 위치</translation>
    </message>
    <message>
        <source>record_change_path</source>
        <translation>변경</translation>
    </message>
    <message>
        <source>accessibility</source>
        <translation>일반</translation>
    </message>
    <message>
        <source>browser_watermark</source>
        <translation>워터마크</translation>
    </message>
    <message>
        <source>screen_mode_select</source>
        <translation>화면 모드</translation>
    </message>
    <message>
        <source>screen_auto_detect</source>
        <translation>화면 자동 감지</translation>
    </message>
    <message>
        <source>shortcut</source>
        <translation>단축키</translation>
    </message>
    <message>
        <source>shortcut_info</source>
        <translation>단축키</translation>
    </message>
    <message>
        <source>cache_file</source>
        <translation>캐시 파일</translation>
    </message>
    <message>
        <source>clear_cache</source>
        <translation>캐시 삭제</translation>
    </message>
    <message>
        <source>run</source>
        <translation>시작</translation>
    </message>
    <message>
        <source>auto_run</source>
        <translation>로그인 시 자동 시작</translation>
    </message>
    <message>
        <source>watermark_settings</source>
        <translation>워터마크</translation>
    </message>
    <message>
        <source>edit_watermark</source>
        <translation>워터마크 편집</translation>
    </message>
    <message>
        <source>restore_default</source>
        <translation>기본값으로 복원</translation>
    </message>
    <message>
        <source>screen_single</source>
        <translation>단일 화면</translation>
    </message>
    <message>
        <source>screen_double</source>
        <translation>듀얼 화면</translation>
    </message>
    <message>
        <source>system_desktop</source>
        <translation>바탕 화면</translation>
    </message>
    <message>
        <source>software_window</source>
        <translation>회의 창</translation>
    </message>
    <message>
        <source>first_page</source>
        <translation>첫 페이지</translation>
    </message>
    <message>
        <source>last_page</source>
        <translation>마지막 페이지</translation>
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
        <translation>파일 전환</translation>
    </message>
    <message>
        <source>pre_file</source>
        <translation>이전 파일</translation>
    </message>
    <message>
        <source>next_file</source>
        <translation>다음 파일</translation>
    </message>
    <message>
        <source>selected_file</source>
        <translation>선택한 파일</translation>
    </message>
    <message>
        <source>drawing_board</source>
        <translation>화이트보드</translation>
    </message>
    <message>
        <source>audio_share</source>
        <translation>소리</translation>
    </message>
    <message>
        <source>volume_up</source>
        <translation>볼륨 높이기</translation>
    </message>
    <message>
        <source>volume_down</source>
        <translation>볼륨 낮추기</translation>
    </message>
    <message>
        <source>forward_for_15_seconds</source>
        <translation>15초 뒤로</translation>
    </message>
    <message>
        <source>back_for_15_seconds</source>
        <translation>15초 앞으로</translation>
    </message>
    <message>
        <source>pause_or_play</source>
        <translation>재생 또는 일시 정지</translation>
    </message>
    <message>
        <source>exit_screen_share_or_room</source>
        <translation>화면 공유 중지 또는 회의 나가기</translation>
    </message>
    <message>
        <source>channel_name</source>
        <translation>채널</translation>
    </message>
    <message>
        <source>frame_rate</source>
        <translation>프레임 속도</translation>
    </message>
    <message>
        <source>code_rate</source>
        <translation>비트 전송률</translation>
    </message>
    <message>
        <source>packet_loss_rate</source>
        <translation>패킷 손실률</translation>
    </message>
    <message>
        <source>col_delay</source>
        <translation>지연</translation>
    </message>
    <message>
        <source>local</source>
        <translation>로컬</translation>
    </message>
    <message>
        <source>audio_sending</source>
        <translation>오디오 송신</translation>
    </message>
    <message>
        <source>audio_recving</source>
        <translation>오디오 수신</translation>
    </message>
    <message>
        <source>video_sending</source>
        <translation>비디오 송신</translation>
    </message>
    <message>
        <source>video_recving</source>
        <translation>비디오 수신</translation>
    </message>
    <message>
        <source>media_share</source>
        <translation>미디어 공유</translation>
    </message>
    <message>
        <source>meeting_part_missing</source>
        <translation>프로그램의 회의 구성 요소를 불러올 수 없습니다. 프로그램을 다시 설치하세요.</translation>
    </message>
    <message>
        <source>meeting_media_missing</source>
        <translation>프로그램의 미디어 구성 요소를 불러올 수 없어 이 회의는 소리와 영상 없이 진행됩니다. 프로그램을 다시 설치하세요.</translation>
    </message>
    <message>
        <source>meeting_action_refused</source>
        <translation>회의에서 이 작업을 받아들이지 않았습니다. 지금은 할 수 없어 되돌렸습니다.</translation>
    </message>
    <message>
        <source>conference_server_not_followed</source>
        <translation>이 회의는 이 프로그램이 여기에서 접속할 수 없는 서비스의 다른 서버에서 열리고 있습니다. 관리자에게 이 프로그램에 서비스의 모든 서버를 등록해 달라고 요청하세요.</translation>
    </message>
</context>
</TS>
