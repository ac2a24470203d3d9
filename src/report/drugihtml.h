#pragma once

// HTML files that are not a report in our layout (an archived report edited by hand, a page put
// into the archive folder): what it costs to lay one out as a page, and its text without markup
// for when that would cost too much. A page is laid out by the text engine in time that grows
// steeply with the nesting of its tables, and in memory many times its size, so only a small and
// shallow one is shown as a page.

#include <QString>
#include <QStringView>

// The largest document laid out as a page, and the deepest nesting it may have: of elements, and
// of tables among them. A table of 64 KiB takes about a second to lay out on a slow machine, and
// each level of tables about doubles the time.
inline constexpr qsizetype najvecjiHtmlBajtov = 64 * 1024;
inline constexpr int najvecjeGnezdenjeHtml = 64;
inline constexpr int najvecjeGnezdenjeTabel = 4;

// The deepest nesting of elements of a document and of tables among them, as the text engine
// that would lay it out reads it: every '<' opens a tag, names and values may be quoted, markup
// inside script and style counts, a cell or row outside a table adds the table it lacks, and
// cells, rows and list items that are not closed end where the next one begins. Where the
// engine's rules are not followed in full, the measure errs on the deep side.
struct GnezdenjeHtml {
    int elementov = 0;
    int tabel = 0;
};
GnezdenjeHtml gnezdenjeHtml(QStringView html);

// The document, `bajtov` bytes in its file, is small and shallow enough to lay out as a page at
// once.
bool prikazljivKotStran(qsizetype bajtov, QStringView html);

// The text of a document as a browser shows it, without markup: character references decoded,
// runs of white space as one blank, a line for each block (paragraph, row, list item, line
// break), a tab between the cells of a row.
QString besediloHtml(QStringView html);
