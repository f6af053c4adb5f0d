// Widget gallery: one window showing each widget family of the widget library, so the look can
// be reviewed (also under Xvfb). Options:
//   --screenshot <file.png>   save a picture of the window after it has settled, then quit
//   --icons <file.png>        save the icon sheet (every icon and picture name) instead
//   --language <code>         interface language of the texts: zh_CN, zh_TW, en (default), ja, ko

#include "app/kivointerfacelanguage.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoaudiowaveview.h"
#include "platform/kivoutils/kivoeditabletoolbutton.h"
#include "platform/kivoutils/kivoflowlayout.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivopainteroptionmodel.h"
#include "platform/kivoutils/kivopainteroptionwidget.h"
#include "platform/kivoutils/kivoresource.h"
#include "platform/kivoutils/kivosignalbutton.h"
#include "platform/kivoutils/kivoskin.h"
#include "platform/kivoutils/kivospinner.h"
#include "platform/kivoutils/kivoswitchbutton.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotipicon.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/kivowindowwatermark.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

namespace {

// Installs the four translators of a language, as the client does at start-up, and fills the UI
// text table, so the gallery shows the client's own texts in that language.
void installLanguage(QCoreApplication *app, const QString &code)
{
    // Qt asks the translator installed last first, so for a text found in several of them the
    // later name in this list wins. The application owns the translators and keeps them until it
    // ends.
    for (const char *name : {"dovan", "kivoutil", "emoji", "qt"}) {
        auto *translator = new QTranslator(app);
        translator->load(KivoInterfaceLanguage::translatorPath(QString::fromLatin1(name), code), QString(), QString(), QString());
        QCoreApplication::installTranslator(translator);
    }
    // Has to come after the loop, since the table takes its texts from the installed translators,
    // and before any page is built, since the pages read the kText_ values while they are
    // constructed.
    initUiTexts();
}

// The frame shared by the gallery's pages. It comes without a layout: each page creates its own on
// the returned box, and the parent owns the box.
QGroupBox *section(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    // The top margin makes room for the title, which the second rule places in the margin area
    // instead of inside the border.
    box->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; color: #1f2733; border: 1px solid #dde2e9; border-radius: 6px;"
                                      " margin-top: 10px; padding-top: 12px; background: #ffffff; }"
                                      "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }"));
    return box;
}

KivoToolButton *textButton(const QString &icon, const QString &text, QWidget *parent, Qt::Alignment iconAlign = Qt::AlignLeft)
{
    auto *b = new KivoToolButton(icon, parent);
    b->setText(text);
    b->setIconAlignment(iconAlign);
    b->setButtonContentsMargins(8, 4, 8, 4);
    // The rules name the class, so they reach this button and leave other kinds of widget inside
    // it alone.
    b->setStyleSheet(QStringLiteral("KivoToolButton { background: #f5f7fa; border: 1px solid #dde2e9; border-radius: 4px; }"
                                    "KivoToolButton:hover { background: #eaf2fe; }"));
    return b;
}

// Puts the button family into a grid of three columns: two rows of tool buttons in different
// states, then one row of small indicators across the full width. States such as checked and
// disabled are set in code, so that a still picture shows them.
QWidget *buttonsPage(QWidget *parent)
{
    auto *box = section(QStringLiteral("Buttons"), parent);
    auto *grid = new QGridLayout(box);
    grid->setSpacing(8);
    grid->addWidget(textButton(QStringLiteral("settings"), kText_setting, box), 0, 0);
    auto *checked = textButton(QStringLiteral("member"), kText_toolbar_member, box, Qt::AlignTop);
    checked->setCheckable(true);
    checked->setChecked(true);
    grid->addWidget(checked, 0, 1);
    auto *disabled = textButton(QStringLiteral("record"), kText_toolbar_record, box);
    disabled->setEnabled(false);
    grid->addWidget(disabled, 0, 2);
    auto *arrow = textButton(QStringLiteral("microphone_device"), kText_mute, box);
    arrow->enableMenu(true);
    arrow->enableMenuArrow(true);
    grid->addWidget(arrow, 1, 0);
    auto *painted = textButton(QStringLiteral("camera_device"), kText_turn_on_camera, box);
    // Draws a red dot on top of the button, 8 pixels across and centred at (14, 8), so it covers x
    // 10 to 18 and y 4 to 12. The size and icon mode handed to the function are not used, which
    // means the dot stays put when the button grows.
    painted->registerPainterFunc([](QPainter *p, const QSize &, QIcon::Mode) {
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0xE0, 0x4F, 0x5F));
        p->drawEllipse(QPoint(14, 8), 4, 4);
    });
    grid->addWidget(painted, 1, 1);
    auto *editable = new KivoEditableToolButton(QString(), box);
    editable->setText(QStringLiteral("12"));
    editable->setMinimumSize(60, 28);
    editable->setStyleSheet(QStringLiteral("KivoEditableToolButton { border: 1px solid #dde2e9; border-radius: 4px; }"));
    grid->addWidget(editable, 1, 2);
    auto *row = new QHBoxLayout();
    auto *on = new KivoSwitchButton(box);
    on->setChecked(true);
    row->addWidget(on);
    row->addWidget(new KivoSwitchButton(box));
    // One button for each quality level from 0 to 3, side by side for comparison.
    for (int level = 0; level < 4; ++level) {
        auto *s = new KivoSignalButton(box);
        s->setQualityLevel(level);
        s->setFixedSize(24, 24);
        row->addWidget(s);
    }
    row->addWidget(new KivoTipIcon(kText_network_quality_p, Qt::AlignBottom, QStringLiteral("tip_info_circle"), box));
    auto *wave = new KivoAudioWaveView(box);
    wave->setFixedSize(30, 16);
    // A fixed level, as no sound feeds the wave here.
    wave->setLevel(80);
    row->addWidget(wave);
    // The stretch takes the spare width, so the indicators stay together on the left.
    row->addStretch(1);
    // Row 2, column 0, one row high and three columns wide.
    grid->addLayout(row, 2, 0, 1, 3);
    return box;
}

// Builds two tool bars and a painter option strip from named definitions; the names passed here
// choose what they contain. Each element list gets its bar as parent as well as being set on it.
QWidget *toolBarPage(QWidget *parent)
{
    auto *box = section(QStringLiteral("Tool bars (element lists)"), parent);
    auto *layout = new QVBoxLayout(box);
    auto *canvasBar = new KivoToolBar(box);
    auto *canvas = new KivoToolElementList(QStringLiteral("canvas_tool"), canvasBar);
    canvasBar->setToolElements(canvas);
    // Checks one tool so that the bar shows its selected look without a click.
    canvas->setToolChecked(QStringLiteral("path"), true, false);
    layout->addWidget(canvasBar);
    auto *loginBar = new KivoToolBar(box);
    loginBar->setToolElements(new KivoToolElementList(QStringLiteral("login_tool"), loginBar));
    // Left alignment keeps this bar at its own preferred width, while the canvas bar above fills
    // the whole column.
    layout->addWidget(loginBar, 0, Qt::AlignLeft);
    auto *model = new KivoPainterOptionModel(QStringLiteral("painter_path_option"), box);
    layout->addWidget(new KivoPainterOptionWidget(model, box), 0, Qt::AlignLeft);
    // Qt's own texts (standard buttons) in the chosen language.
    layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Discard | QDialogButtonBox::Help, box),
                      0, Qt::AlignLeft);
    return box;
}

// Stacks line edits with different extras, then a block of long text. The number given to each
// KivoLineEdit differs from field to field and goes with the buttons attached below it, so change
// the two together.
QWidget *inputsPage(QWidget *parent)
{
    auto *box = section(QStringLiteral("Inputs"), parent);
    auto *layout = new QVBoxLayout(box);
    auto *plain = new KivoLineEdit(1, box);
    plain->lineEdit()->setPlaceholderText(kText_input_conference_id_plz);
    plain->lineEdit()->setText(QStringLiteral("123 456 789"));
    layout->addWidget(plain);
    auto *pwd = new KivoLineEdit(9, box);
    pwd->lineEdit()->setPlaceholderText(kText_input_pwd_8_16);
    auto *eye = new QAction(box);
    // The icon name is given twice, here on the action and below on the button. Keep both the same
    // when changing the icon.
    eye->setProperty("icon_name", QStringLiteral("pwd_hidden"));
    // The index 1 ties the action to the button fetched in the next line; the history field
    // further down does the same with index 2.
    pwd->attachExtraButtonAction(eye, 1);
    pwd->extraButton(1)->setIconName(QStringLiteral("pwd_hidden"));
    pwd->enablePasswordKeyBoard(true);
    // Masks the sample text, so the field shows its hidden state next to the eye button.
    pwd->lineEdit()->setEchoMode(QLineEdit::Password);
    pwd->lineEdit()->setText(QStringLiteral("secret"));
    layout->addWidget(pwd);
    auto *code = new KivoLineEdit(13, box);
    code->lineEdit()->setPlaceholderText(kText_input_verification_code_placeholder);
    auto *send = new QAction(kText_get_veri_code_p, box);
    code->attachNormalButtonAction(send);
    // Forces the error state, which would otherwise need a wrong code to appear.
    code->showErrorTips(true, kText_verification_code_error);
    layout->addWidget(code);
    auto *extra2 = new KivoLineEdit(29, box);
    extra2->lineEdit()->setPlaceholderText(kText_input_mail_or_mobile);
    auto *history = new QAction(box);
    history->setProperty("icon_name", QStringLiteral("general_down_arrow"));
    extra2->attachExtraButtonAction(history, 2);
    extra2->extraButton(2)->setIconName(QStringLiteral("general_down_arrow"));
    layout->addWidget(extra2);
    // Longer texts and the emoji names, to review line breaks and glyphs of the language.
    QStringList emoji;
    // Takes the first twelve names, or fewer if the table is shorter. A name without a translation
    // comes back unchanged, so gaps in a language are easy to spot in the label.
    for (const QString &name : KivoSkin::iconTableNames(QStringLiteral("emoji")).mid(0, 12))
        emoji << QStringLiteral("[%1]").arg(QCoreApplication::translate("emoji", name.toUtf8().constData()));
    // The 12 only fills the placeholder of the error text, to show the sentence with a number in
    // it.
    auto *longTexts = new QLabel(QStringList{kText_conference_waiting_view_desc, kText_audio_only_switch_tips,
                                             kText_upgrade_error_download_pkg_error_p.arg(12), emoji.join(QLatin1Char(' '))}
                                     .join(QLatin1Char('\n')),
                                 box);
    // Without wrapping, the longest line would set the minimum width of the whole column.
    longTexts->setWordWrap(true);
    layout->addWidget(longTexts);
    // Takes the spare height below the fields, so they keep to the top of the box.
    layout->addStretch(1);
    return box;
}

// Shows the notices inside a stage widget that stands in for a client window. The spinner and the
// watermark are created at once, while the tip, the text and the dialog wait for the event loop.
QWidget *noticesPage(QWidget *parent)
{
    auto *box = section(QStringLiteral("Notices and dialogs"), parent);
    // The 50 pixels above the stage's own minimum leave room for the title and the margins of the
    // box.
    box->setMinimumHeight(330);
    auto *layout = new QVBoxLayout(box);
    auto *stage = new QWidget(box);
    stage->setObjectName(QStringLiteral("notice_stage"));
    // Selected by object name, so that the notices and the dialog placed on the stage do not
    // inherit its background.
    stage->setStyleSheet(QStringLiteral("QWidget#notice_stage { background: #eef1f5; border-radius: 4px; }"));
    stage->setMinimumHeight(280);
    layout->addWidget(stage);
    auto *spinner = new KivoSpinner(stage, false, false);
    spinner->move(16, 200);
    spinner->start();
    auto *watermark = new KivoWindowWatermark(stage);
    watermark->setText(QStringLiteral("Rilo reviewer 0042"));
    watermark->setSpacing(220, 120);
    // Runs on the first turn of the event loop, when main() has put the page into its window and
    // shown it, so the notices meet a stage that has been laid out. With the stage as context, the
    // call is dropped if the stage is destroyed first.
    QTimer::singleShot(0, stage, [stage]() {
        KivoIndicatorWrapper::showTopTip(stage, 2, kText_edit_succeeded, 600000, 8);
        KivoIndicatorWrapper::showTextHUD(stage, kText_copy_succeeded, QPoint(0, 150));
        KivoIndicatorWrapper::DialogParam param;
        param.titleText = kText_exit_conference_alert_title;
        param.checkBoxText = kText_end_of_conference;
        KivoIndicatorWrapper::showDialog(stage, kText_exit_conference_alert_tips, {kText_cancel, kText_conference_leave}, {},
                                         param);
    });
    return box;
}

// Builds one cell for each skin name, in a layout that wraps to the width available. It serves
// both the page in the window and the --icons picture, where it has no parent and becomes a window
// itself.
QWidget *iconSheet(QWidget *parent)
{
    auto *sheet = new QWidget(parent);
    sheet->setObjectName(QStringLiteral("icon_sheet"));
    auto *flow = new KivoFlowlayout(sheet, 8, 6, 6);
    for (const QString &name : KivoSkin::iconNames()) {
        // Leaves out pictures wider than 200, which are too large for a sheet of small cells.
        // Icons are kept at any width.
        if (KivoSkin::isPicture(name) && KivoSkin::iconSize(name).width() > 200)
            continue;
        auto *cell = new QLabel(sheet);
        QPixmap pm = KivoThemer::instance()->truncateIcon(name);
        // The pixmap counts device pixels: 128x128 at ratio 2 is 64x64 logical and is therefore
        // not scaled down. The target box below is multiplied by the same ratio to keep the
        // sharpness.
        const QSize logical = pm.size() / pm.devicePixelRatio();
        if (logical.width() > 64 || logical.height() > 64)
            pm = pm.scaled(QSize(64, 64) * pm.devicePixelRatio(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        cell->setPixmap(pm);
        cell->setAlignment(Qt::AlignCenter);
        // Each side is the logical size plus 4, held between 28 and 68. A 16x16 icon gets a 28x28
        // cell and a 40x40 one gets 44x44. The size is the one before scaling, so a 100x50 picture
        // gets 68x54 although it is drawn 64x32.
        cell->setFixedSize(qMax(28, qMin(68, logical.width() + 4)), qMax(28, qMin(68, logical.height() + 4)));
        // The cells carry no caption, so the tool tip is the way to find out an icon's name.
        cell->setToolTip(name);
        flow->addWidget(cell);
    }
    return sheet;
}

QWidget *iconsPage(QWidget *parent)
{
    // The number counts all skin names, including the wide pictures that iconSheet() leaves out,
    // so it can be higher than the number of cells.
    auto *box = section(QStringLiteral("Skin: icons and pictures (%1 names)").arg(KivoSkin::iconNames().size()), parent);
    auto *layout = new QVBoxLayout(box);
    auto *scroll = new QScrollArea(box);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the sheet follow the width of the scroll area, so the icons wrap again when the window
    // is resized instead of keeping a fixed width.
    scroll->setWidgetResizable(true);
    scroll->setWidget(iconSheet(scroll));
    layout->addWidget(scroll);
    return box;
}

} // namespace

// Sets up the language first and then takes one of two routes: --icons shows and saves the bare
// sheet and ends there, otherwise the full window is built and, with --screenshot, saved. When
// both options are given, --icons wins.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("widgetgallery"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption shot(QStringLiteral("screenshot"), QStringLiteral("Save a picture of the window and quit."), QStringLiteral("file"));
    QCommandLineOption icons(QStringLiteral("icons"), QStringLiteral("Save the icon sheet and quit."), QStringLiteral("file"));
    parser.addOption(shot);
    QCommandLineOption language(QStringLiteral("language"), QStringLiteral("Interface language of the texts."), QStringLiteral("code"),
                                QStringLiteral("en"));
    parser.addOption(icons);
    parser.addOption(language);
    // Ends the program itself on --help or an unknown option, before any resources are loaded.
    parser.process(app);

    // Initialised ahead of the translators and the widgets. As a local of main() it lives until
    // the event loop has ended.
    KivoResource resource;
    resource.init();
    installLanguage(&app, parser.value(language));

    if (parser.isSet(icons)) {
        QWidget *sheet = iconSheet(nullptr);
        sheet->setStyleSheet(QStringLiteral("background: white;"));
        // Asks the flow layout how tall it becomes at a width of 1100, so the window holds every
        // row and the saved picture is not cut off.
        sheet->resize(1100, sheet->layout()->heightForWidth(1100));
        sheet->show();
        // The delay lets the window be shown and laid out before it is grabbed. Capturing by
        // reference works because main() stays inside exec(), with these locals alive, until the
        // lambda calls quit().
        QTimer::singleShot(300, [&]() {
            sheet->grab().save(parser.value(icons));
            app.quit();
        });
        return app.exec();
    }

    KivoWindow window(QStringLiteral("widget_gallery"),
                      KivoUtils::WindowTitleBar | KivoUtils::WindowMinMax | KivoUtils::WindowShadow | KivoUtils::WindowResizable);
    window.setTitle(QStringLiteral("KivoUtils widget gallery"));
    window.titleBar()->addButton(QStringLiteral("settings"), Qt::RightDockWidgetArea);
    // Created without a parent and handed to the window below, once its pages are in place.
    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("gallery_central"));
    central->setStyleSheet(QStringLiteral("QWidget#gallery_central { background: #f5f7fa; }"));
    auto *grid = new QGridLayout(central);
    grid->setContentsMargins(12, 8, 12, 12);
    grid->setSpacing(12);
    grid->addWidget(buttonsPage(central), 0, 0);
    grid->addWidget(toolBarPage(central), 1, 0);
    grid->addWidget(inputsPage(central), 2, 0);
    // Spans rows 0 and 1 of the right column, beside the buttons and the tool bars; the icons then
    // sit beside the inputs in row 2.
    grid->addWidget(noticesPage(central), 0, 1, 2, 1);
    grid->addWidget(iconsPage(central), 2, 1, 1, 1);
    // Equal factors share the spare width evenly between the two columns.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    window.setupCentralWidget(central, true);
    window.resize(1180, 860);
    window.show();

    if (parser.isSet(shot)) {
        // Waits longer than the icon sheet does, as the notices appear only once the event loop
        // runs and the picture should include them. Without this option the program runs until the
        // window is closed.
        QTimer::singleShot(800, [&]() {
            window.grab().save(parser.value(shot));
            app.quit();
        });
    }
    return app.exec();
}
