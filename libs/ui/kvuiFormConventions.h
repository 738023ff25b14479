#pragma once

// The keyboard and accessibility conventions every window follows, set up
// once when the window is built (the form bases run kvApplyFormConventions
// at the first show), so that no window has to remember them:
// - Enter answers only the button the window declares default; no other
//   push button becomes default because it once had the focus.
// - Tab visits the controls in the order of the layouts (top to bottom,
//   left to right as they are laid out), whatever order they were made in;
//   the buttons of a QDialogButtonBox come last.
// - A control named by a label (its buddy, or the label of its form row)
//   carries the label's text as its accessible name.

#include <QList>
#include <QString>

class QWidget;

// A caption written for a control that underlines its mnemonic ("&Name",
// "Lists && Purchasing") as a plain text shows it: "Name", "Lists &
// Purchasing".
QString kvWithoutMnemonics(const QString& aCaption);
// Its partner: a name from data (a template, a customer, a folder) as the
// text of a menu entry, an action, a button or a tab, which read "&" as a
// mnemonic mark: every "&" doubled, so that the control shows the name as
// it is ("Signs & Banners" is given as "Signs && Banners").
// kvWithoutMnemonics gives the name back.
QString kvMenuText(const QString& aName);
// The name a caption gives the control it stands for: without mnemonics,
// blanks or the closing colons ("&Name:" names "Name").
QString kvCaptionName(const QString& aCaption);

// The controls Tab should visit in aWindow, in layout order.
QList<QWidget*> kvLayoutTabOrder(QWidget* aWindow);

void kvSetLayoutTabOrder(QWidget* aWindow);
// The stop Tab (aNext) or Shift+Tab moves to from the focus widget aFrom
// along aOrder: the next one that is shown and enabled; nullptr when aFrom
// is not in aOrder (nor inside one of its stops).
QWidget* kvNextTabStop(const QList<QWidget*>& aOrder, QWidget* aFrom, bool aNext);
void kvKeepEnterForTheDefaultButton(QWidget* aWindow);
void kvNameControlsByTheirLabels(QWidget* aWindow);

// All three.
void kvApplyFormConventions(QWidget* aWindow);
