/*
 * Makes input files for tests: a file with given content in a new temporary folder, and a
 * one-colour PNG held in memory.
 */
#include "PeopleTestSupport.h"

#include "QuillaryTest.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

QString WriteTestFile(const QString& aFileName, const QByteArray& aContent)
{
    const QString path = QDir(QuillaryTest::NewTempFolder()).filePath(aFileName);
    QFile file(path);
    // A failed open or a short write gives an empty path, which callers can test for.
    if (!file.open(QIODevice::WriteOnly) || file.write(aContent) != aContent.size())
        return {};
    return path;
}

QByteArray TestPng(int aWidth, int aHeight)
{
    QImage image(aWidth, aHeight, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
