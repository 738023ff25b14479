#include "kvuiLineSpellMarks.h"

#include "kvuiLiveSpelling.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// QLineEdit keeps this much room between its contents rectangle and the text.
constexpr int kTextMargin = 2;

} // namespace

TkvLineSpellMarks::TkvLineSpellMarks(QLineEdit* aField)
    : QWidget(aField)
    , fField(aField)
{
    setObjectName(QStringLiteral("LineSpellMarks"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(aField->rect());
    aField->installEventFilter(this);
    connect(aField, &QLineEdit::textChanged, this, &TkvLineSpellMarks::Recheck);
    connect(&TkvLiveSpelling::Instance(), &TkvLiveSpelling::WordsChanged, this, &TkvLineSpellMarks::Recheck);
    Recheck();
    show();
}

TkvLineSpellMarks* TkvLineSpellMarks::Of(const QLineEdit* aField)
{
    return aField ? aField->findChild<TkvLineSpellMarks*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QList<TkvMisspelling> TkvLineSpellMarks::Marked() const
{
    QPoint origin;
    return TextOrigin(origin) ? fMisspellings : QList<TkvMisspelling>();
}

void TkvLineSpellMarks::Recheck()
{
    fMisspellings = fField && kvWantsLiveSpelling(fField) ? kvSpellChecker().Misspellings(fField->text())
                                                          : QList<TkvMisspelling>();
    update();
}

bool TkvLineSpellMarks::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    // The type first: while the field is being destroyed it still sends
    // events (losing the focus), and is no longer a line edit then.
    if (aEvent->type() == QEvent::Resize && aWatched == parentWidget())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(aWatched, aEvent);
}

bool TkvLineSpellMarks::TextOrigin(QPoint& aOrigin) const
{
    if (!fField || fMisspellings.isEmpty())
        return false;
    // The text's rectangle as the field lays it out.
    QStyleOptionFrame panel;
    panel.initFrom(fField);
    panel.rect = fField->rect();
    panel.lineWidth = fField->hasFrame() ? fField->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, fField) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    const QRect r = fField->style()
                        ->subElementRect(QStyle::SE_LineEditContents, &panel, fField)
                        .marginsRemoved(fField->textMargins())
                        .adjusted(kTextMargin, 0, -kTextMargin, 0);
    const QFontMetrics metrics(fField->font());
    const int width = metrics.horizontalAdvance(fField->text());
    if (width > r.width())
        return false;
    int x = r.x();
    const Qt::Alignment alignment = QStyle::visualAlignment(fField->layoutDirection(), fField->alignment());
    if (alignment & Qt::AlignRight)
        x = r.right() + 1 - width;
    else if (alignment & Qt::AlignHCenter)
        x = r.x() + (r.width() - width) / 2;
    const int y = r.y() + (r.height() - metrics.height() + 1) / 2 + metrics.ascent();
    aOrigin = QPoint(x, y);
    return true;
}

void TkvLineSpellMarks::paintEvent(QPaintEvent*)
{
    QPoint origin;
    if (!TextOrigin(origin))
        return;
    const QFontMetrics metrics(fField->font());
    const QString text = fField->text();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::red, 1));
    const int y = origin.y() + qMax(1, metrics.descent() / 2) + 1;
    for (const TkvMisspelling& m : fMisspellings) {
        const int from = origin.x() + metrics.horizontalAdvance(text.left(m.Start));
        const int to = origin.x() + metrics.horizontalAdvance(text.left(m.Start + m.Length));
        // A wave two pixels high, one crest every four pixels.
        QPainterPath wave(QPointF(from, y));
        for (int x = from; x < to; x += 2)
            wave.lineTo(QPointF(qMin(x + 2, to), ((x - from) / 2) % 2 ? y : y - 2));
        painter.drawPath(wave);
    }
}
