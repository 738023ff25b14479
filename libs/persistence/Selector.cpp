/*
 * Turns a small object query language into parameterised SQL and the rows it yields into
 * persistent objects. Prepare cuts the command into tokens, then walks them once from left to
 * right, resolving names through the broker's class plan and collecting values in the order their
 * placeholders appear. The SQL, the bound values and the class name are kept, so Open can run the
 * same query repeatedly and prepares only after the command or a parameter was set. Errors in the
 * command are raised as EPersistenceError.
 */
#include "Selector.h"

#include "Broker.h"
#include "BrokerPlan.h"
#include "ClassMetadata.h"
#include "PersistenceError.h"
#include "PersistentModel.h"
#include "kvCurrency.h"

#include <QDateTime>

#include <functional>


namespace {

enum class TTokenKind { Word, String, Number, Param, Symbol, End };

// How deep functions may nest in a condition: UPPER(UPPER(...)).
constexpr int kMaxNesting = 32;

// The command as an error message quotes it: a long one is cut short.
QString Quoted(const QString& aCommand)
{
    constexpr int kShown = 200;
    return aCommand.size() <= kShown ? aCommand : aCommand.left(kShown) + QStringLiteral("...");
}

// Text holds the meaning rather than the spelling: a string without its quotes and with doubled
// quotes reduced to one, a parameter without its colon, and nothing for End.
struct TToken
{
    TTokenKind Kind;
    QString Text;
};

std::vector<TToken> Tokenize(const QString& aText)
{
    std::vector<TToken> tokens;
    int i = 0;
    const int n = aText.size();
    auto fail = [&](const QString& aWhy) {
        throw EPersistenceError(QStringLiteral("Cannot read the query \"%1\": %2").arg(Quoted(aText), aWhy));
    };
    while (i < n) {
        const QChar c = aText[i];
        if (c.isSpace()) {
            ++i;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            // Dots belong to the word, so Ref.Id arrives as one token and can be looked up whole
            // as an attribute name.
            int j = i;
            while (j < n && (aText[j].isLetterOrNumber() || aText[j] == QLatin1Char('_') || aText[j] == QLatin1Char('.')))
                ++j;
            tokens.push_back({TTokenKind::Word, aText.mid(i, j - i)});
            i = j;
        } else if (c.isDigit() || (c == QLatin1Char('-') && i + 1 < n && aText[i + 1].isDigit())) {
            // A minus sign gets here only with a digit right after it, and it becomes part of the
            // number; any other minus is rejected as unexpected.
            int j = i + 1;
            while (j < n && (aText[j].isDigit() || aText[j] == QLatin1Char('.')))
                ++j;
            tokens.push_back({TTokenKind::Number, aText.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString value;
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    fail(QStringLiteral("a text is not closed"));
                // The quote that opened the text, when doubled, stands for itself: 'it''s' yields
                // it's. The other kind of quote needs no doubling, so "it's" yields the same.
                if (aText[j] == c) {
                    if (j + 1 < n && aText[j + 1] == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                value += aText[j++];
            }
            tokens.push_back({TTokenKind::String, value});
            i = j + 1;
        } else if (c == QLatin1Char(':')) {
            int j = i + 1;
            while (j < n && (aText[j].isLetterOrNumber() || aText[j] == QLatin1Char('_')))
                ++j;
            if (j == i + 1)
                fail(QStringLiteral("a parameter without a name"));
            tokens.push_back({TTokenKind::Param, aText.mid(i + 1, j - i - 1)});
            i = j;
        } else if (c == QLatin1Char('<') && i + 1 < n && aText[i + 1] == QLatin1Char('>')) {
            // Must be tested before the single symbols: neither "<" nor ">" is among them, so each
            // is an error on its own.
            tokens.push_back({TTokenKind::Symbol, QStringLiteral("<>")});
            i += 2;
        } else if (QStringLiteral("=(),*").contains(c)) {
            tokens.push_back({TTokenKind::Symbol, QString(c)});
            ++i;
        } else {
            fail(QStringLiteral("unexpected \"%1\"").arg(c));
        }
    }
    // The closing End token lets the parser look at the current token without a bounds check,
    // since no step moves past End.
    tokens.push_back({TTokenKind::End, QString()});
    return tokens;
}

} // namespace

TSelector::TSelector(TBroker* aBroker) : fBroker(aBroker)
{
}

TBroker* TSelector::BrokerOrFail() const
{
    // The selector's own broker wins. The default one is looked up at each call and not stored, so
    // a selector made without a broker follows whatever is the default at that time.
    TBroker* b = fBroker ? fBroker : TBroker::Default();
    if (!b)
        throw EPersistenceError(QStringLiteral("There is no database connection"));
    return b;
}

void TSelector::SetCommand(const QString& aCommand)
{
    fCommand = aCommand;
    fPrepared = false;
}

void TSelector::SetParam(const QString& aName, const QVariant& aValue)
{
    fParams.insert(aName, aValue);
    // Parameter values are copied into the bound list by Prepare, so a new value takes effect only
    // when the command is translated again.
    fPrepared = false;
}

void TSelector::Prepare()
{
    TBroker* broker = BrokerOrFail();
    const std::vector<TToken> t = Tokenize(fCommand);
    size_t p = 0;
    auto fail = [&](const QString& aWhy) {
        throw EPersistenceError(QStringLiteral("Cannot read the query \"%1\": %2").arg(Quoted(fCommand), aWhy));
    };
    auto isWord = [&](const char* aWord) {
        return t[p].Kind == TTokenKind::Word && t[p].Text.compare(QLatin1String(aWord), Qt::CaseInsensitive) == 0;
    };
    auto expectWord = [&](const char* aWord) {
        if (!isWord(aWord))
            fail(QStringLiteral("%1 expected").arg(QLatin1String(aWord)));
        ++p;
    };
    auto expectSymbol = [&](const char* aSymbol) {
        if (t[p].Kind != TTokenKind::Symbol || t[p].Text != QLatin1String(aSymbol))
            fail(QStringLiteral("\"%1\" expected").arg(QLatin1String(aSymbol)));
        ++p;
    };

    expectWord("SELECT");
    expectSymbol("*");
    expectWord("FROM");
    bool any = false;
    if (isWord("ANY")) {
        any = true;
        ++p;
    }
    if (t[p].Kind != TTokenKind::Word)
        fail(QStringLiteral("a class name expected"));
    const TClassMetadata* c = broker->Model()->ClassByName(t[p].Text);
    ++p;
    if (!c->IsStorable())
        fail(QStringLiteral("the class %1 is not stored").arg(c->Name()));
    // Open finds the class again by this name, taken from the metadata and not from the text of
    // the command.
    fClassName = c->Name();
    const TBroker::TClassPlan& plan = broker->Plan(c);

    // Values are matched to the "?" marks by position alone. The SQL must therefore be put
    // together in the order in which operands are read: class filter, condition, then ordering.
    QVariantList bound;
    // Tries the exact name, then the name with ".Id" added, so that comparing Ref means comparing
    // Ref.Id, and last the name regardless of case. That last pass compares full names only, so
    // "ref" does not find "Ref.Id", while "ref.id" does.
    auto column = [&](const QString& aName) {
        auto it = plan.ColumnOf.constFind(aName);
        if (it == plan.ColumnOf.constEnd()) {
            // A reference compares by its Id.
            it = plan.ColumnOf.constFind(aName + QStringLiteral(".Id"));
            if (it == plan.ColumnOf.constEnd())
                for (auto k = plan.ColumnOf.constBegin(); k != plan.ColumnOf.constEnd(); ++k)
                    if (k.key().compare(aName, Qt::CaseInsensitive) == 0) {
                        it = k;
                        break;
                    }
        }
        if (it == plan.ColumnOf.constEnd())
            fail(QStringLiteral("the class %1 has no attribute %2").arg(c->Name(), aName));
        return it.value();
    };
    // Stores the value in the form the broker binds for its type and returns the placeholder to
    // write in its place. The text check happens here, because Open binds the stored values
    // without repeating it.
    auto bindValue = [&](const QVariant& v) {
        TBroker::CheckText(v, QStringLiteral("A value of the query"));
        if (v.metaType() == QMetaType::fromType<Currency>())
            bound << broker->BindCurrency(v.value<Currency>().Raw());
        else if (v.metaType().id() == QMetaType::QDateTime)
            bound << broker->BindDateTime(v.toDateTime());
        else if (v.metaType().id() == QMetaType::Bool)
            bound << broker->BindBoolean(v.toBool());
        else
            bound << v;
        return QStringLiteral("?");
    };
    int nesting = 0;
    // Reads one side of a comparison or one ordering item and returns its SQL, moving past the
    // tokens used. It is a std::function because it calls itself for the argument of UPPER.
    std::function<QString()> operand = [&]() -> QString {
        const TToken tok = t[p];
        switch (tok.Kind) {
        case TTokenKind::String:
            ++p;
            return bindValue(tok.Text);
        case TTokenKind::Number: {
            ++p;
            bool ok = false;
            // A number that fits an int is bound as one; anything else goes through double, so 42
            // stays an integer while 2.5 and 3000000000 become doubles.
            const int i = tok.Text.toInt(&ok);
            return bindValue(ok ? QVariant(i) : QVariant(tok.Text.toDouble()));
        }
        case TTokenKind::Param:
            ++p;
            if (!fParams.contains(tok.Text))
                fail(QStringLiteral("no value for the parameter :%1").arg(tok.Text));
            return bindValue(fParams.value(tok.Text));
        case TTokenKind::Word:
            // UPPER is a function only when "(" follows, so an attribute of that name can still be
            // used. Looking one token ahead is within range because End comes after any word.
            if (tok.Text.compare(QLatin1String("UPPER"), Qt::CaseInsensitive) == 0 && t[p + 1].Text == QLatin1String("(")) {
                // Bounds the recursion, and with it the stack a command can use: 32 nested calls
                // are accepted and the 33rd fails.
                if (++nesting > kMaxNesting)
                    fail(QStringLiteral("functions are nested more than %1 levels deep").arg(kMaxNesting));
                p += 2;
                const QString inner = operand();
                expectSymbol(")");
                --nesting;
                return QStringLiteral("UPPER(%1)").arg(inner);
            }
            ++p;
            return column(tok.Text);
        default:
            break;
        }
        fail(QStringLiteral("a value or an attribute expected"));
        // Not reached, since fail throws; it is there to give every path of the lambda a return
        // value.
        return QString();
    };

    QStringList where;
    if (any) {
        QStringList names;
        // Each class of the model that is a kind of the named one adds its own placeholder, so
        // three of them give IN (?, ?, ?).
        for (const TClassMetadata* k : broker->Model()->Classes())
            if (k->IsA(c))
                names << bindValue(k->Name());
        where << QStringLiteral("t0.%1 IN (%2)").arg(broker->Identifier(QStringLiteral("Class")), names.join(QStringLiteral(", ")));
    } else {
        where << QStringLiteral("t0.%1 = %2").arg(broker->Identifier(QStringLiteral("Class")), bindValue(c->Name()));
    }
    if (isWord("WHERE")) {
        ++p;
        for (;;) {
            // The two sides are read in separate statements on purpose: as arguments of one call
            // their order would be unspecified, and the bound values could end up swapped.
            const QString left = operand();
            if (t[p].Kind != TTokenKind::Symbol || (t[p].Text != QLatin1String("=") && t[p].Text != QLatin1String("<>")))
                fail(QStringLiteral("\"=\" expected"));
            const QString op = t[p++].Text;
            const QString right = operand();
            where << QStringLiteral("%1 %2 %3").arg(left, op, right);
            if (!isWord("AND"))
                break;
            ++p;
        }
    }
    QStringList order;
    if (isWord("ORDER")) {
        ++p;
        expectWord("BY");
        for (;;) {
            QString item = operand();
            if (isWord("ASC")) {
                ++p;
            } else if (isWord("DESC")) {
                ++p;
                // ASC adds nothing to the SQL, as ascending is the default there.
                item += QStringLiteral(" DESC");
            }
            order << item;
            if (t[p].Kind == TTokenKind::Symbol && t[p].Text == QLatin1String(",")) {
                ++p;
                continue;
            }
            break;
        }
    }
    // Whatever the grammar did not take is an error and not ignored: in "WHERE A = 1 OR B = 2" the
    // condition stops after the 1 and OR is reported here.
    if (t[p].Kind != TTokenKind::End)
        fail(QStringLiteral("unexpected \"%1\"").arg(t[p].Text));

    // Reached only once the whole command has been read, so a syntax error leaves the previous SQL
    // and bound values untouched.
    fSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(plan.SelectList, plan.From, where.join(QStringLiteral(" AND ")));
    if (!order.isEmpty())
        fSql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    fBound = bound;
    fPrepared = true;
}

std::vector<TObjectRef<TPersistentObject>> TSelector::Open()
{
    if (!fPrepared)
        Prepare();
    TBroker* broker = BrokerOrFail();
    const TClassMetadata* c = broker->Model()->ClassByName(fClassName);
    const TBroker::TClassPlan& plan = broker->Plan(c);
    auto q = broker->Prepare(fSql);
    // Each value was checked as the query was prepared.
    for (int i = 0; i < fBound.size(); ++i)
        q->BindChecked(i, fBound[i]);
    broker->Exec(*q, "select", nullptr, c);
    // The row is three columns wider than the plan's list; the first two are the object's class
    // name and its Id, as read below.
    const int n = int(plan.SelectColumns.size()) + 3;
    // All rows are fetched and the query is finished before any object is built, so whatever the
    // broker runs to load objects does not overlap with this open query.
    std::vector<std::vector<QVariant>> rows;
    while (q->Next()) {
        std::vector<QVariant> row(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            row[size_t(i)] = q->Value(i);
        rows.push_back(std::move(row));
    }
    q->Finish();
    std::vector<TObjectRef<TPersistentObject>> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        const QString cls = row[0].toString();
        const QString id = row[1].toString();
        // A live instance is returned as it stands and the fetched row is dropped. Otherwise the
        // row can build the object only if its class is exactly the queried one, whose plan chose
        // the columns; with ANY, objects of other classes are retrieved one by one. One that can't
        // be retrieved is left out, so the result may be shorter than the rows but keeps their
        // order.
        if (TPersistentObject* live = broker->Live(c, id)) {
            result.emplace_back(live);
        } else if (cls == c->Name()) {
            result.push_back(broker->BuildObject(c, row));
        } else if (auto o = broker->RetrieveObject(cls, id)) {
            result.push_back(std::move(o));
        }
    }
    return result;
}
