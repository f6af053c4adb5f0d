#pragma once
// Names of a courseware's actions, and the keys of the "excel" action's data (a variant map of
// the spreadsheet state).

#include <QString>

// Actions.
extern const QString kKivoCoursewareActionPrevPage;
extern const QString kKivoCoursewareActionNextPage;
extern const QString kKivoCoursewareActionSkipPage;
extern const QString kKivoCoursewareActionCurrentPage;
extern const QString kKivoCoursewareActionPageCount;
extern const QString kKivoCoursewareActionExcel;

// Keys of the 'excel' action's map: is_exist (boolean), sheet_list (texts), cur_sheet_index
// (integer), cur_sheet_text (text), excel_skip_scroll_top (boolean, false at first).
extern const QString kKivoCoursewareExcelIsExist;
extern const QString kKivoCoursewareExcelSheetList;
extern const QString kKivoCoursewareExcelCurSheetIndex;
extern const QString kKivoCoursewareExcelCurSheetText;
extern const QString kKivoCoursewareExcelExcelSkipScrollTop;
