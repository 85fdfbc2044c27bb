/*
 * Walks both strings with an index each, taking digit runs as single numbers and other characters
 * one at a time after case folding; the first difference decides.
 */
#include "app/inspector/NaturalOrder.hpp"

namespace inspector {

bool naturalLess(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            const qulonglong x = a.mid(i, ei - i).toULongLong();
            const qulonglong y = b.mid(j, ej - j).toULongLong();
            if (x != y)
                return x < y;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toCaseFolded();
        const QChar cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    // Once one string is used up, the one with less text left sorts first: "Log" before "Log 2".
    // "a01" and "a1" both have nothing left, so neither is less.
    return a.size() - i < b.size() - j;
}

} // namespace inspector
