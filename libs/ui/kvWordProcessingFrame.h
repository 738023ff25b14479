#pragma once

// A small editor of formatted text for cover letters and descriptions: a
// toolbar (bold, italic, underline, alignment, bullets, font, size, colour)
// over a rich-text editor. The text is kept as Qt rich-text HTML; a stored
// text that is plain or RTF from older data opens as plain text, every word
// of it kept. The toolbar follows the selection; while it is being set
// (FUpdating) its controls write nothing back.

#include <QWidget>

class QComboBox;
class QSpinBox;
class QTextCharFormat;
class QTextEdit;
class QToolButton;

class TWordProcessingFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TWordProcessingFrame(QWidget* aParent = nullptr);
    ~TWordProcessingFrame() override;

    // Fills the font list and sets the toolbar from the selection; the
    // hosting form calls it once while it fills its controls.
    void Initialize();

    // The bound text: SetText takes the stored text (HTML, plain or RTF),
    // Text gives HTML.
    void SetText(const QString& aStored);
    QString Text() const;
    QString PlainText() const;

    bool Updating() const { return FUpdating; }

    QToolButton* BoldButton = nullptr;
    QToolButton* ItalicButton = nullptr;
    QToolButton* UnderlineButton = nullptr;
    QToolButton* LeftAlign = nullptr;
    QToolButton* CenterAlign = nullptr;
    QToolButton* RightAlign = nullptr;
    QToolButton* BulletsButton = nullptr;
    QComboBox* FontName = nullptr;
    QSpinBox* FontSize = nullptr;
    QComboBox* FontColor = nullptr;
    QTextEdit* Editor = nullptr;

signals:
    void TextChanged();

private:
    void UpdateToolbar();
    void MergeFormat(const QTextCharFormat& aFormat);
    void SetAlignment(Qt::Alignment aAlignment);
    void SetBullets(bool aOn);

    bool FUpdating = false;
};
