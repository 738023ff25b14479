#include "kvWordProcessingFrame.h"

#include "kvRichText.h"
#include "kvuiGuard.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* ToggleButton(QWidget* aParent, const char* aName, const QString& aText, const QString& aHint)
{
    auto* button = new QToolButton(aParent);
    button->setObjectName(QString::fromLatin1(aName));
    button->setText(aText);
    button->setToolTip(aHint);
    button->setCheckable(true);
    button->setAutoRaise(true);
    // As tall as the drop-downs beside it, so the toolbar reads as one row.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    return button;
}

} // namespace

TWordProcessingFrame::TWordProcessingFrame(QWidget* aParent) : QWidget(aParent)
{
    setObjectName(QStringLiteral("WordProcessingFrame"));
    setAttribute(Qt::WA_TranslucentBackground);
    BoldButton = ToggleButton(this, "BoldButton", tr("B"), tr("Bold"));
    QFont bold = BoldButton->font();
    bold.setBold(true);
    BoldButton->setFont(bold);
    ItalicButton = ToggleButton(this, "ItalicButton", tr("I"), tr("Italic"));
    QFont italic = ItalicButton->font();
    italic.setItalic(true);
    ItalicButton->setFont(italic);
    UnderlineButton = ToggleButton(this, "UnderlineButton", tr("U"), tr("Underline"));
    QFont underline = UnderlineButton->font();
    underline.setUnderline(true);
    UnderlineButton->setFont(underline);
    LeftAlign = ToggleButton(this, "LeftAlign", tr("Left"), tr("Align left"));
    CenterAlign = ToggleButton(this, "CenterAlign", tr("Center"), tr("Center"));
    RightAlign = ToggleButton(this, "RightAlign", tr("Right"), tr("Align right"));
    auto* alignment = new QButtonGroup(this);
    alignment->setExclusive(true);
    for (QToolButton* b : {LeftAlign, CenterAlign, RightAlign})
        alignment->addButton(b);
    BulletsButton = ToggleButton(this, "BulletsButton", tr("Bullets"), tr("Bullets"));
    FontName = new QComboBox(this);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setToolTip(tr("Font"));
    FontName->setMinimumContentsLength(14);
    FontSize = new QSpinBox(this);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setRange(4, 144);
    FontSize->setToolTip(tr("Font Size"));
    FontSize->setStatusTip(tr("Select font size"));
    FontColor = new QComboBox(this);
    FontColor->setObjectName(QStringLiteral("FontColor"));
    FontColor->setToolTip(tr("Font colour"));
    const QList<QPair<QString, QColor>> colours{
        {tr("Black"), Qt::black},       {tr("Maroon"), QColor(128, 0, 0)}, {tr("Green"), QColor(0, 128, 0)},
        {tr("Navy"), QColor(0, 0, 128)}, {tr("Gray"), Qt::gray},           {tr("Red"), Qt::red},
        {tr("Blue"), Qt::blue},         {tr("Purple"), QColor(128, 0, 128)},
    };
    for (const auto& [name, colour] : colours)
        FontColor->addItem(name, colour);

    Editor = new QTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setFrameShape(QFrame::NoFrame);
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Editor->setAcceptRichText(true);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    for (QWidget* w : std::initializer_list<QWidget*>{BoldButton, ItalicButton, UnderlineButton, LeftAlign, CenterAlign,
                                                      RightAlign, BulletsButton, FontName, FontSize, FontColor})
        tools->addWidget(w);
    tools->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(tools);
    layout->addWidget(Editor, 1);

    auto styleAction = [this](QTextCharFormat (*aMake)(bool)) {
        return kvGuarded([this, aMake](bool aDown) {
            if (!FUpdating)
                MergeFormat(aMake(aDown));
        });
    };
    connect(BoldButton, &QToolButton::toggled, this, styleAction([](bool d) {
                QTextCharFormat f;
                f.setFontWeight(d ? QFont::Bold : QFont::Normal);
                return f;
            }));
    connect(ItalicButton, &QToolButton::toggled, this, styleAction([](bool d) {
                QTextCharFormat f;
                f.setFontItalic(d);
                return f;
            }));
    connect(UnderlineButton, &QToolButton::toggled, this, styleAction([](bool d) {
                QTextCharFormat f;
                f.setFontUnderline(d);
                return f;
            }));
    connect(LeftAlign, &QToolButton::clicked, this, kvGuarded([this] { SetAlignment(Qt::AlignLeft); }));
    connect(CenterAlign, &QToolButton::clicked, this, kvGuarded([this] { SetAlignment(Qt::AlignHCenter); }));
    connect(RightAlign, &QToolButton::clicked, this, kvGuarded([this] { SetAlignment(Qt::AlignRight); }));
    connect(BulletsButton, &QToolButton::toggled, this, kvGuarded([this](bool aDown) {
                if (!FUpdating)
                    SetBullets(aDown);
            }));
    connect(FontName, &QComboBox::textActivated, this, kvGuarded([this](const QString& aName) {
                if (FUpdating)
                    return;
                QTextCharFormat f;
                f.setFontFamilies({aName});
                MergeFormat(f);
            }));
    connect(FontSize, &QSpinBox::valueChanged, this, kvGuarded([this](int aSize) {
                if (FUpdating)
                    return;
                QTextCharFormat f;
                f.setFontPointSize(aSize);
                MergeFormat(f);
            }));
    connect(FontColor, &QComboBox::activated, this, kvGuarded([this](int aIndex) {
                if (FUpdating)
                    return;
                QTextCharFormat f;
                f.setForeground(FontColor->itemData(aIndex).value<QColor>());
                MergeFormat(f);
            }));
    connect(Editor, &QTextEdit::cursorPositionChanged, this, kvGuarded([this] { UpdateToolbar(); }));
    connect(Editor, &QTextEdit::currentCharFormatChanged, this, kvGuarded([this] { UpdateToolbar(); }));
    connect(Editor, &QTextEdit::textChanged, this, &TWordProcessingFrame::TextChanged);
}

TWordProcessingFrame::~TWordProcessingFrame() = default;

void TWordProcessingFrame::Initialize()
{
    FUpdating = true;
    FontName->clear();
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    families.removeDuplicates();
    FontName->addItems(families);
    UpdateToolbar();
}

void TWordProcessingFrame::SetText(const QString& aStored)
{
    Editor->setHtml(kvRichTextToHtml(aStored));
}

QString TWordProcessingFrame::Text() const
{
    return Editor->document()->isEmpty() ? QString() : Editor->toHtml();
}

QString TWordProcessingFrame::PlainText() const
{
    return Editor->toPlainText();
}

void TWordProcessingFrame::UpdateToolbar()
{
    FUpdating = true;
    const auto done = qScopeGuard([this] { FUpdating = false; });
    const QTextCursor cursor = Editor->textCursor();
    const QTextCharFormat format = Editor->currentCharFormat();
    BoldButton->setChecked(format.fontWeight() >= QFont::Bold);
    ItalicButton->setChecked(format.fontItalic());
    UnderlineButton->setChecked(format.fontUnderline());
    BulletsButton->setChecked(cursor.currentList() != nullptr);
    const double size = format.fontPointSize() > 0 ? format.fontPointSize() : Editor->font().pointSizeF();
    FontSize->setValue(qRound(size));
    const QStringList families = format.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? Editor->font().family() : families.first();
    const int fontIndex = FontName->findText(family);
    if (fontIndex >= 0)
        FontName->setCurrentIndex(fontIndex);
    else
        FontName->setEditText(family);
    const QColor colour = format.foreground().color();
    const int colourIndex = FontColor->findData(colour);
    FontColor->setCurrentIndex(colourIndex >= 0 ? colourIndex : 0);
    const Qt::Alignment alignment = cursor.blockFormat().alignment();
    if (alignment & Qt::AlignHCenter)
        CenterAlign->setChecked(true);
    else if (alignment & Qt::AlignRight)
        RightAlign->setChecked(true);
    else
        LeftAlign->setChecked(true);
}

void TWordProcessingFrame::MergeFormat(const QTextCharFormat& aFormat)
{
    QTextCursor cursor = Editor->textCursor();
    cursor.mergeCharFormat(aFormat);
    Editor->mergeCurrentCharFormat(aFormat);
}

void TWordProcessingFrame::SetAlignment(Qt::Alignment aAlignment)
{
    if (!FUpdating)
        Editor->setAlignment(aAlignment);
}

void TWordProcessingFrame::SetBullets(bool aOn)
{
    QTextCursor cursor = Editor->textCursor();
    if (aOn) {
        cursor.createList(QTextListFormat::ListDisc);
        return;
    }
    if (QTextList* list = cursor.currentList()) {
        list->remove(cursor.block());
        QTextBlockFormat block = cursor.blockFormat();
        block.setIndent(0);
        cursor.setBlockFormat(block);
    }
}
