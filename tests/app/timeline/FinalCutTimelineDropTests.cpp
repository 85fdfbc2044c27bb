/*
 * Checks how mime data becomes either FCPXML text or the path of a timeline document. The type
 * list sets the order of preference: versioned types from 20 down to 8, the generic type, then
 * file URLs. read() takes the first type that holds data and falls back to the URLs, while
 * accepts() is checked on the same kinds of input.
 */
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/timeline/FinalCutTimelineDrop.hpp"

namespace {

QString versionType(int version) { return QStringLiteral("com.apple.finalcutpro.xml.v1-%1").arg(version); }

TEST(FinalCutTimelineDrop, FifteenTypesNewestFirstThenGenericThenFiles)
{
    const QStringList& types = FinalCutTimelineDrop::types();
    ASSERT_EQ(types.size(), 15);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(types[i], versionType(20 - i));
    EXPECT_EQ(types[13], "com.apple.finalcutpro.xml");
    EXPECT_EQ(types[14], "text/uri-list");
    EXPECT_EQ(FinalCutTimelineDrop::dataTypes(), types.mid(0, 14));
}

TEST(FinalCutTimelineDrop, DataTypesAreTriedInOrderAndEmptyDataSkipped)
{
    QMimeData both;
    both.setData(versionType(11), "eleven");
    // 13 stands at index 7 of the list and 11 at index 9, so 13 wins.
    both.setData(versionType(13), "thirteen");
    auto drop = FinalCutTimelineDrop::read(both);
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->kind, FinalCutTimelineDrop::Kind::xml);
    EXPECT_EQ(drop->xml, "thirteen");

    QMimeData generic;
    generic.setData("com.apple.finalcutpro.xml", "generic");
    EXPECT_TRUE(FinalCutTimelineDrop::accepts(generic));
    EXPECT_EQ(FinalCutTimelineDrop::read(generic)->xml, "generic");

    QMimeData emptyThenFile;
    // With the types present but empty, stopping at the first one present would yield empty XML
    // and never reach the file.
    for (const QString& type : FinalCutTimelineDrop::dataTypes())
        emptyThenFile.setData(type, QByteArray());
    emptyThenFile.setUrls({QUrl::fromLocalFile("/projects/Edit.fcpxml")});
    drop = FinalCutTimelineDrop::read(emptyThenFile);
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->kind, FinalCutTimelineDrop::Kind::file);
    EXPECT_EQ(drop->file, "/projects/Edit.fcpxml");
}

TEST(FinalCutTimelineDrop, FileUrlsGiveTheFirstDocument)
{
    QMimeData files;
    // The web URL fails despite its suffix and the .mov because of it; B.FCPXML matches in
    // capitals and precedes C.
    files.setUrls({QUrl("https://example.com/a.fcpxml"), QUrl::fromLocalFile("/media/a.mov"),
                   QUrl::fromLocalFile("/projects/B.FCPXML"), QUrl::fromLocalFile("/projects/C.fcpxmld")});
    EXPECT_TRUE(FinalCutTimelineDrop::accepts(files));
    EXPECT_EQ(FinalCutTimelineDrop::timelineFile(files), std::filesystem::path("/projects/B.FCPXML"));

    QMimeData bundle;
    bundle.setUrls({QUrl::fromLocalFile("/projects/My Edit.fcpxmld/")});
    EXPECT_EQ(FinalCutTimelineDrop::read(bundle)->file, "/projects/My Edit.fcpxmld/");

    QMimeData nothing;
    nothing.setUrls({QUrl::fromLocalFile("/media/a.mov")});
    // Plain text is not among the accepted types, even when it holds FCPXML.
    nothing.setText("<fcpxml/>");
    EXPECT_FALSE(FinalCutTimelineDrop::accepts(nothing));
    EXPECT_FALSE(FinalCutTimelineDrop::read(nothing));
}

} // namespace
