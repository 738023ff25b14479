#pragma once

// A translation that only makes every text longer: each line of each
// translated text grows by 40 % (at least one character), as texts often do
// in other languages, so that the gallery shows which windows have room to
// be translated. The added characters come in words of their own, so that
// a long sentence still wraps.

#include <QTranslator>

class TGalleryPseudoTranslator : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }
    QString translate(const char* aContext, const char* aSourceText, const char* aDisambiguation = nullptr,
                      int aCount = -1) const override;

    // aText with each line 40 % longer.
    static QString Lengthen(const QString& aText);
};
