// The search window's layout: its controls, the browser pane above and the list pane below,
// the bar between them that the user drags, and the progress panel that can be dragged about.
// The window keeps no layout manager for the panes: they are placed by hand on every resize.
#include "search/ui/SearchWindow.h"
#include "common/ui/Controls.h"
#include "common/ui/ListViewLook.h"
#include "search/SearchList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace peldora {

namespace {

// The layout rules in pixels (15 twips to a pixel): the smallest window, the room the bar must
// leave below it, the bar's own height, and the gaps at the panels' edges.
constexpr int kMinWidth = 600;
constexpr int kMinHeight = 333;
constexpr int kBarBottomRoom = 80;
constexpr int kBarHeight = 5;
constexpr int kEdge = 2;
constexpr int kTopRowHeight = 30;
// Rows of the list shown without scrolling when the window opens.
constexpr int kFirstRows = 10;

} // namespace

// Only creates the widgets and sets their parents; no geometry is given here. The event filters
// installed on the central widget, the two panes, the bar and the progress panel send their resize
// and mouse events to eventFilter, which places everything through layoutWindow and
// layoutListPanel.
void SearchWindow::buildControls(QWidget* browserView) {
    setMinimumSize(kMinWidth, kMinHeight);
    m_central = new QWidget(this);
    setCentralWidget(m_central);
    m_central->installEventFilter(this);

    // Controls go into arrays indexed from 1, by the number in their object name; the accessors
    // below accept only those ranges.
    m_labels[5] = MakeControl<QLabel>(m_central, QStringLiteral("Label5"), QStringLiteral("访问历史："));
    m_combos[1] = new QComboBox(m_central);
    m_combos[1]->setObjectName(QStringLiteral("Combo1"));
    m_combos[1]->setEditable(true);
    m_combos[1]->setInsertPolicy(QComboBox::NoInsert);
    m_combos[1]->setToolTip(QStringLiteral("点击网址，打开历史网页"));
    m_commands[3] = MakeControl<QPushButton>(m_central, QStringLiteral("Command3"), QStringLiteral("打开"));
    m_commands[1] = MakeControl<QPushButton>(m_central, QStringLiteral("Command1"), QStringLiteral("清空"));

    // The browser view may be null; the pane is then left empty, and eventFilter has nothing to
    // resize inside it.
    m_picPanWeb = new QWidget(m_central);
    m_picPanWeb->setObjectName(QStringLiteral("PicPanWeb"));
    m_picPanWeb->installEventFilter(this);
    m_browserView = browserView;
    if (m_browserView) {
        // As a child of the pane it moves with the pane; eventFilter sizes it on each resize of
        // the pane.
        m_browserView->setParent(m_picPanWeb);
        m_browserView->setObjectName(QStringLiteral("WebBrowser1"));
    }

    m_picBar = new QFrame(m_central);
    m_picBar->setObjectName(QStringLiteral("PicBar"));
    m_picBar->setFrameShape(QFrame::StyledPanel);
    m_picBar->setCursor(Qt::SplitVCursor);
    m_picBar->installEventFilter(this);

    m_picPanList = new QWidget(m_central);
    m_picPanList->setObjectName(QStringLiteral("PicPanList"));
    m_picPanList->installEventFilter(this);

    // The strip's size hint gives the height that both layoutListPanel and listPanelHeightFor
    // reserve above the list.
    m_listControls = new QWidget(m_picPanList);
    auto* row = new QHBoxLayout(m_listControls);
    row->setContentsMargins(0, 0, 0, 0);
    m_labels[3] =
        MakeControl<QLabel>(m_listControls, QStringLiteral("Label3"), QStringLiteral("标题语种为："));
    m_combos[3] = new QComboBox(m_listControls);
    m_combos[3]->setObjectName(QStringLiteral("Combo3"));
    m_combos[3]->addItems({QStringLiteral("全部"), QStringLiteral("英文"), QStringLiteral("日文")});
    // Combo2 sits in the gap of its label's text "限速延时：        秒".
    m_labels[4] =
        MakeControl<QLabel>(m_listControls, QStringLiteral("Label4"), QStringLiteral("限速延时：        秒"));
    // Combo2 is a child of the label, not of the row layout, so it is placed by absolute geometry
    // inside the label's run of spaces.
    m_combos[2] = new QComboBox(m_labels[4]);
    m_combos[2]->setObjectName(QStringLiteral("Combo2"));
    {
        QFont f = m_labels[4]->font();
        const int comboWidth =
            m_combos[2]->fontMetrics().horizontalAdvance(QStringLiteral("60")) + 36;
        const int spaces = QFontMetrics(f).horizontalAdvance(QStringLiteral("        "));
        // Widens each of the eight spaces so the run measures comboWidth + 6. For example, with
        // comboWidth 60 and spaces 32, each space gains 34 / 8 = 4.25 px, and the gap becomes 66
        // px.
        f.setWordSpacing(qreal(comboWidth + 6 - spaces) / 8);
        m_labels[4]->setFont(f);
        // Measured with the widened font so the combo starts 3 px past the colon, which leaves 3
        // px on each side of it within the gap.
        const int prefix = QFontMetrics(f).horizontalAdvance(QStringLiteral("限速延时："));
        m_combos[2]->setGeometry(prefix + 3, 0, comboWidth, m_labels[4]->sizeHint().height() + 6);
        // The combo is 6 px taller than the label's hint, so the label is raised to the combo's
        // height to keep the row from clipping it.
        m_labels[4]->setMinimumHeight(m_combos[2]->height());
    }
    m_check2 = new QCheckBox(QStringLiteral("禁止浏览器弹出脚本提示"), m_listControls);
    m_check2->setObjectName(QStringLiteral("Check2"));
    m_check3 = new QCheckBox(QStringLiteral("自动分析未分析项"), m_listControls);
    m_check3->setObjectName(QStringLiteral("Check3"));
    m_commands[9] =
        MakeControl<QPushButton>(m_listControls, QStringLiteral("Command9"), QStringLiteral("加入本页到列表"));
    m_commands[4] = MakeControl<QPushButton>(m_listControls, QStringLiteral("Command4"), kAddAllCaption);
    m_commands[2] =
        MakeControl<QPushButton>(m_listControls, QStringLiteral("Command2"), QStringLiteral("分析下载"));
    m_commands[7] =
        MakeControl<QPushButton>(m_listControls, QStringLiteral("Command7"), QStringLiteral("导出数据..."));
    m_labels[2] =
        MakeControl<QLabel>(m_listControls, QStringLiteral("Label2"), QStringLiteral("待下载列表："));
    m_labels[1] = MakeControl<QLabel>(m_listControls, QStringLiteral("Label1"), QStringLiteral("0"));
    for (QWidget* w : {static_cast<QWidget*>(m_labels[3]), static_cast<QWidget*>(m_combos[3]),
                       static_cast<QWidget*>(m_labels[4]), static_cast<QWidget*>(m_check2),
                       static_cast<QWidget*>(m_check3), static_cast<QWidget*>(m_commands[9]),
                       static_cast<QWidget*>(m_commands[4]), static_cast<QWidget*>(m_commands[2]),
                       static_cast<QWidget*>(m_commands[7]), static_cast<QWidget*>(m_labels[2]),
                       static_cast<QWidget*>(m_labels[1])})
        row->addWidget(w);
    // Called before the stretch, so anything it puts in the row stays packed to the left with the
    // other controls.
    buildRecordCommands(row);
    row->addStretch();

    m_listView = new QTableView(m_picPanList);
    m_listView->setObjectName(QStringLiteral("ListView1"));
    // The model is the window's search list; setModel does not give the view ownership of it.
    m_listView->setModel(m_list.get());
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listView->setShowGrid(false);
    m_listView->setWordWrap(false);
    m_listView->verticalHeader()->hide();
    m_listView->horizontalHeader()->setHighlightSections(false);
    m_listView->horizontalHeader()->setSectionsClickable(true);
    // Right clicks emit customContextMenuRequested instead of showing a default menu.
    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont listFont = m_listView->font();
    listFont.setPixelSize(12); // fits the 13-pixel rows
    m_listView->setFont(listFont);

    // The progress panel floats over the list inside the list pane, is hidden at first, is centred
    // by layoutListPanel and can be dragged through eventFilter.
    m_picPanPrograss = new QFrame(m_picPanList);
    m_picPanPrograss->setObjectName(QStringLiteral("PicPanPrograss"));
    m_picPanPrograss->setFrameShape(QFrame::Box);
    // Fills its background so the list rows beneath do not show through.
    m_picPanPrograss->setAutoFillBackground(true);
    m_picPanPrograss->setCursor(Qt::SizeAllCursor);
    m_picPanPrograss->installEventFilter(this);
    auto* progress = new QHBoxLayout(m_picPanPrograss);
    m_labels[11] = MakeControl<QLabel>(m_picPanPrograss, QStringLiteral("Label11"),
                             QStringLiteral("正在分析，请稍候..."));
    m_commands[5] =
        MakeControl<QPushButton>(m_picPanPrograss, QStringLiteral("Command5"), QStringLiteral("停止"));
    progress->addWidget(m_labels[11]);
    progress->addWidget(m_commands[5]);
    // No layout sizes this panel, so its size is fixed here; layoutListPanel centres it using
    // width() and height().
    m_picPanPrograss->adjustSize();
    m_picPanPrograss->hide();

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    for (int n = 1; n <= 3; ++n) {
        m_panels[n] = MakeControl<QLabel>(bar, QStringLiteral("StatusBar1Panel%1").arg(n), QString());
        // Panel 2 gets stretch 1 and takes the spare width, while panels 1 and 3 keep their hint
        // widths.
        bar->addWidget(m_panels[n], n == 2 ? 1 : 0);
    }

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // One minute, in milliseconds; the timer is not started here.
    m_timer1->setInterval(60000);
}

// An out-of-range number, including 0, gives nullptr.
QComboBox* SearchWindow::combo(int n) const {
    return n >= 1 && n <= 3 ? m_combos[n] : nullptr;
}
QPushButton* SearchWindow::command(int n) const {
    return n >= 1 && n <= 9 ? m_commands[n] : nullptr;
}
QLabel* SearchWindow::label(int n) const {
    return n >= 1 && n <= 11 ? m_labels[n] : nullptr;
}
QLabel* SearchWindow::statusPanel(int n) const {
    return n >= 1 && n <= 3 ? m_panels[n] : nullptr;
}

// The control row at its minimum width, plus kEdge on both sides, plus the 3 px that
// layoutListPanel leaves free right of the list. For example, a hint of 900 gives 907.
int SearchWindow::firstStartWidth() const {
    return m_listControls->minimumSizeHint().width() + 2 * kEdge + 3;
}

// Runs on each resize of the central widget, on release of a bar drag and from dropSplitterAt. It
// returns early while minimized, so m_barTop is not checked against a minimized size.
void SearchWindow::layoutWindow() {
    if (isMinimized() || !m_central) return;
    // The row height first: the list's first share of the window is measured in rows.
    PaintRowStripes(m_listView, false, 13);
    const int w = m_central->width();
    const int h = m_central->height();
    const int webTop = kTopRowHeight;

    // The top row: history label, address box, the two buttons.
    const int rowH = kTopRowHeight - 6;
    int x = kEdge;
    m_labels[5]->setGeometry(x, 3, m_labels[5]->sizeHint().width(), rowH);
    x += m_labels[5]->width() + 4;
    const int buttons = m_commands[3]->sizeHint().width() + m_commands[1]->sizeHint().width() + 8;
    // The combo takes what the label and both buttons leave, but never less than 100 px. For
    // example, w 800 with the label ending at x 74 and buttons of 50 + 50 + 8 gives 800 - 74 - 108
    // - 2 = 616.
    m_combos[1]->setGeometry(x, 3, std::max(100, w - x - buttons - kEdge), rowH);
    x = m_combos[1]->geometry().right() + 4;
    m_commands[3]->setGeometry(x, 3, m_commands[3]->sizeHint().width(), rowH);
    x += m_commands[3]->width() + 4;
    m_commands[1]->setGeometry(x, 3, m_commands[1]->sizeHint().width(), rowH);

    // At first the list gets room for kFirstRows rows (the browser keeps at least half the
    // window); a bar dragged out of bounds goes back to four fifths of the height.
    if (m_barTop < 0)
        m_barTop = std::clamp(h - kBarHeight - listPanelHeightFor(kFirstRows), h / 2, h * 4 / 5);
    // Checked on every layout, so shrinking the window or dropping the bar too low or above the
    // top row moves it. For example, with h 400 a bar at 350 is past 320 and goes to 320.
    if (m_barTop > h - kBarBottomRoom || m_barTop < webTop) m_barTop = h * 4 / 5;
    const int left = kEdge;
    const int width = std::max(0, w - 2 * kEdge);
    m_picBar->setGeometry(left, m_barTop, width, kBarHeight);
    // The browser pane runs from under the top row to the bar; max(0, …) keeps the height from
    // going negative.
    m_picPanWeb->setGeometry(left, webTop, width, std::max(0, m_barTop - webTop));
    const int listTop = m_barTop + kBarHeight;
    // Resizing the list pane triggers layoutListPanel through eventFilter.
    m_picPanList->setGeometry(left, listTop, width, std::max(0, h - listTop));
}

// The same parts that layoutListPanel lays out: the strip, the 4 px below it, the view's frame,
// the header, the rows, room for a horizontal scroll bar and the 3 px bottom margin. For example,
// 30 + 4 + 2 + 20 + 10 × 13 + 16 + 3 = 205.
int SearchWindow::listPanelHeightFor(int rows) const {
    const int frame = 2 * m_listView->frameWidth();
    const int header = m_listView->horizontalHeader()->sizeHint().height();
    const int scrollBar = m_listView->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return m_listControls->sizeHint().height() + 4 + frame + header +
           rows * m_listView->verticalHeader()->defaultSectionSize() + scrollBar + 3;
}

void SearchWindow::layoutListPanel() {
    const int w = m_picPanList->width();
    const int h = m_picPanList->height();
    const int controlsH = m_listControls->sizeHint().height();
    // Placed 2 px down, with top leaving 2 px under it before the list.
    m_listControls->setGeometry(0, 2, w, controlsH);
    const int top = controlsH + 4;
    m_listView->setGeometry(0, top, std::max(0, w - 3), std::max(0, h - top - 3));
    // Recentred on every resize of the pane, so a dragged panel returns to the middle. The offsets
    // go negative when the panel is larger than the pane.
    m_picPanPrograss->move((w - m_picPanPrograss->width()) / 2,
                           (h - m_picPanPrograss->height()) / 2);
}

// layoutWindow still applies its bounds check, so an out-of-range top ends at four fifths of the
// height.
void SearchWindow::dropSplitterAt(int top) {
    m_barTop = top;
    layoutWindow();
}

// Resize events run the matching layout and are never consumed. Mouse events drive the bar drag
// and the progress-panel drag; all other events pass on.
bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize) {
        if (watched == m_central)
            layoutWindow();
        else if (watched == m_picPanList)
            layoutListPanel();
        else if (watched == m_picPanWeb && m_browserView)
            m_browserView->setGeometry(0, 0, std::max(0, m_picPanWeb->width() - 1),
                                       std::max(0, m_picPanWeb->height() - 1));
        return false;
    }
    // Any event that is not a mouse event leaves here unhandled.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse) return false;
    if (watched == m_picBar) {
        if (type == QEvent::MouseButtonPress) {
            m_picBar->raise();
            // Only a left press starts a bar drag; a press of any other button ends one that is in
            // progress.
            m_barDragging = mouse->button() == Qt::LeftButton;
        } else if (type == QEvent::MouseMove && m_barDragging) {
            // The bar follows the pointer.
            m_barTop = m_picBar->y() + int(mouse->position().y());
            m_picBar->move(m_picBar->x(), m_barTop);
        } else if (type == QEvent::MouseButtonRelease && m_barDragging) {
            m_barDragging = false;
            layoutWindow();
        }
        // Every mouse event on the bar is consumed except a double click, which passes on.
        return type != QEvent::MouseButtonDblClick;
    }
    if (watched == m_picPanPrograss) {
        if (type == QEvent::MouseButtonPress) {
            // The grab point is relative to the panel; moving by the pointer's change keeps that
            // point under the cursor. A press of any button starts this drag.
            m_panelGrab = mouse->position().toPoint();
            m_panelDragging = true;
        } else if (type == QEvent::MouseMove && m_panelDragging) {
            m_picPanPrograss->move(m_picPanPrograss->pos() + mouse->position().toPoint() -
                                   m_panelGrab);
        } else if (type == QEvent::MouseButtonRelease) {
            m_panelDragging = false;
        }
        // All of the panel's own mouse events are consumed; events of its label and button go to
        // those widgets and do not pass through here.
        return true;
    }
    return false;
}

} // namespace peldora
