/*
 * Defines the action names of a courseware and, apart from them, the keys inside the map that the
 * "excel" action carries. The two groups are looked up at different levels, so a key of the second
 * group means nothing as an action name.
 */
#include "app/kivocoursewareactions.h"

// Actions.
const QString kKivoCoursewareActionPrevPage = QString::fromLatin1("prev_page");
const QString kKivoCoursewareActionNextPage = QString::fromLatin1("next_page");
const QString kKivoCoursewareActionSkipPage = QString::fromLatin1("skip_page");
const QString kKivoCoursewareActionCurrentPage = QString::fromLatin1("current_page");
const QString kKivoCoursewareActionPageCount = QString::fromLatin1("page_count");
const QString kKivoCoursewareActionExcel = QString::fromLatin1("excel");

// Keys of the 'excel' action's map: is_exist (boolean), sheet_list (texts), cur_sheet_index
const QString kKivoCoursewareExcelIsExist = QString::fromLatin1("is_exist");
const QString kKivoCoursewareExcelSheetList = QString::fromLatin1("sheet_list");
const QString kKivoCoursewareExcelCurSheetIndex = QString::fromLatin1("cur_sheet_index");
const QString kKivoCoursewareExcelCurSheetText = QString::fromLatin1("cur_sheet_text");
const QString kKivoCoursewareExcelExcelSkipScrollTop = QString::fromLatin1("excel_skip_scroll_top");
