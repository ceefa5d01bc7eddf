/*
 * Tests the icon build engine end to end on the demo document. Each test opens the document,
 * chooses targets, runs the Build helper into a temporary folder, and checks the files written
 * along with the engine's counters, log, error list, created items and the notifications its
 * recorder captured. Several tests replace the engine's createPicture hook so they can cancel,
 * throw, block or observe from inside rendering, always calling the saved original to draw the
 * picture. Output is also read by independent tools (icns2png, icotool, Pillow) and by the
 * project's own decoders and icon reader.
 */
#include "engine/BuildEngine.h"
#include "BuildEngineTestSupport.h"
#include "BuildTestSupport.h"
#include "base/cvNotificationCenter.h"
#include "engine/IRExportOptions.h"
#include "iconfile/iconReader.h"
#include "model/IRIconDescription.h"
#include "picture/DKPicture.h"
#include "render/IRRenderingOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <condition_variable>

namespace {

using namespace buildtest;

// The ten element IDs must appear in exactly this order. The run must post only the ended
// notification, sent by the engine itself, and its log runs from the target's start line to
// Completed.
TEST(BuildEngine, DefaultMacOSTargetBuildsOneICNSOfTenElementsInOrder) {
  auto document = openDemo();
  TempFolder out;
  Build build;
  build.run(*document, {appTarget(*document, "MACO")}, out.path());
  const fs::path icns = out / "macOS App icon.icns";
  EXPECT_EQ(entries(out.path()), std::set<std::string>{"macOS App icon.icns"});
  EXPECT_EQ(elementIDs(icns), (std::vector<std::string>{"ic10", "ic09", "ic14", "ic08", "ic13",
                                                        "it32", "ic12", "il32", "ic11", "is32"}));
  EXPECT_EQ(build.generator->totalIcons(), 10);
  EXPECT_EQ(build.generator->generatedIcons(), 10);
  EXPECT_EQ(build.generator->createdItems(), std::vector<fs::path>{icns});
  EXPECT_TRUE(build.generator->errors().empty());
  EXPECT_EQ(build.recorder->names, std::vector<std::string>{"generatorThread.ended"});
  EXPECT_EQ(build.recorder->senders, std::vector<const BuildEngine*>{build.generator.get()});
  const auto log = build.generator->log();
  EXPECT_EQ(log.front(), "Started work on \"macOS");
  EXPECT_EQ(log.back(), "Completed");
  // An independent reader lists the same images.
  const std::string listing = runTool("icns2png -l " + quoted(icns));
  // Only five of the ten types are looked for in the icns2png listing.
  for (const char* type : {"ic10", "ic09", "it32", "il32", "is32"})
    EXPECT_NE(listing.find(type), std::string::npos) << type << " missing from:\n" << listing;
}

TEST(BuildEngine, IOSSetHasTwelveFilesWithExactNamesSizesAndResolutions) {
  auto document = openDemo();
  TempFolder out;
  Build build;
  build.run(*document, {appTarget(*document, "iOS")}, out.path());
  const fs::path folder = out / "iOS App Icon";
  EXPECT_EQ(build.generator->createdItems(), std::vector<fs::path>{folder});
  std::set<std::string> expected;
  // The expected file names come from the elements of the first default job for argument 2, so the
  // test follows the defaults instead of a copied list.
  const DictionaryArray defaults = IRExportOptions::defaultOptions(2);
  for (const DictionaryPtr& element : *defaults.front()->value("elements").asArray())
    expected.insert(element->value("ID").asString());
  ASSERT_EQ(entries(folder), expected);
  for (const std::string& name : expected) {
    // iOSIconSize gives the pixel width, height and dpi that each file must decode to.
    const auto size = IRExportOptions::iOSIconSize(name);
    const auto bytes = readFile(folder / name);
    const auto decoded = gfx::decodePNG(bytes);
    ASSERT_TRUE(decoded) << name;
    EXPECT_EQ(decoded.value().bitmap.width(), size->width) << name;
    EXPECT_EQ(decoded.value().bitmap.height(), size->height) << name;
    EXPECT_NEAR(decoded.value().dpi.x, size->dpi, 0.1) << name;
  }
  // The store's large icon is opaque: written without any alpha channel.
  EXPECT_FALSE(pngLayout(readFile(folder / "appStore-LargeIcon.png")).hasAlpha());
  // Settings29x29@3x is 87 pixels square (29 × 3). Pillow must report mode RGB and a Software
  // text; only the first 16 characters of its output are compared, which cover the start of that
  // text.
  const std::string pillow =
      runTool("/usr/bin/python3 -c \"import sys; from PIL import Image; im = "
              "Image.open(sys.argv[1]); print(im.mode, im.size, im.info.get('Software'))\" " +
              quoted(folder / "Settings29x29@3x.png"));
  EXPECT_EQ(pillow.substr(0, 16), "RGB (87, 87) Sig") << pillow;
}

TEST(BuildEngine, WindowsICOIsReadByAnIndependentTool) {
  auto document = openDemo();
  TempFolder out;
  Build build;
  build.run(*document, {appTarget(*document, "Wind")}, out.path());
  const fs::path ico = out / "Windows App icon.ico";
  // The four elements correspond to the four widths icotool is checked for below: 256, 48, 32 and
  // 16.
  EXPECT_EQ(elementIDs(ico).size(), 4u);
  const std::string listing = runTool("icotool -l " + quoted(ico));
  for (const char* width : {"--width=256", "--width=48", "--width=32", "--width=16"})
    EXPECT_NE(listing.find(width), std::string::npos) << width << " missing from:\n" << listing;
}

TEST(BuildEngine, IconsetFaviconPNGsKeepTransparencyAndRebuildOverwrites) {
  auto document = openDemo();
  const auto target = appTarget(*document, "MACO");
  // A job whose container is com.apple.iconset writes into a folder named after the job with
  // .iconset added. A job with an empty container writes its PNGs into a plain folder named after
  // the job.
  target->setExportOptions(
      {IRExportOptions::makeJob("Mine", "public.png", "com.apple.iconset",
                                {IRExportOptions::makeElement("icon_16x16@2x.png", 32, 32, 144)}),
       IRExportOptions::makeJob("favicon-png", "public.png", {},
                                {IRExportOptions::makeElement("favicon-16x16.png", 16, 16, 72),
                                 IRExportOptions::makeElement("favicon-32x32.png", 32, 32, 144)})});
  TempFolder out;
  fs::create_directory(out / "favicon-png");
  // A stale file already sits at one output path, so the rebuild must overwrite it rather than
  // fail or skip it.
  writeText(out / "favicon-png" / "favicon-16x16.png", "stale");
  Build build;
  build.run(*document, {target}, out.path());
  EXPECT_EQ(entries(out.path()), (std::set<std::string>{"Mine.iconset", "favicon-png"}));
  EXPECT_EQ(entries(out / "favicon-png"),
            (std::set<std::string>{"favicon-16x16.png", "favicon-32x32.png"}));
  for (const auto& [file, pixels] :
       std::vector<std::pair<fs::path, int>>{{out / "Mine.iconset" / "icon_16x16@2x.png", 32},
                                             {out / "favicon-png" / "favicon-16x16.png", 16},
                                             {out / "favicon-png" / "favicon-32x32.png", 32}}) {
    const auto bytes = readFile(file);
    const auto decoded = gfx::decodePNG(bytes);
    ASSERT_TRUE(decoded) << file;
    EXPECT_EQ(decoded.value().bitmap.width(), pixels) << file;
    // The macOS design has transparent corners, which must survive.
    EXPECT_TRUE(pngLayout(bytes).hasAlpha()) << file;
  }
  EXPECT_EQ(build.generator->errors(), std::vector<std::string>{});
}

// Each of the seven bad names is used twice, once for an .icns job and once for a PNG set job,
// giving 14 errors. The set job adds two more for its .. and ../up.png elements, 16 in all, while
// ok.png and valid.ico are still written.
TEST(BuildEngine, InvalidNamesAreReportedAndNothingIsWrittenForThem) {
  auto document = openDemo();
  const auto target = appTarget(*document, "MACO");
  const auto element = [](const char* id) { return IRExportOptions::makeElement(id, 16, 16, 72); };
  DictionaryArray jobs;
  for (const char* bad : {"", "   ", ".", "..", "a/b", "../escape", "/tmp/abs"}) {
    jobs.push_back(
        IRExportOptions::makeJob(bad, "com.apple.icns", "com.apple.icns", {element("is32")}));
    jobs.push_back(IRExportOptions::makeJob(bad, "public.png", {}, {element("x.png")}));
  }
  jobs.push_back(IRExportOptions::makeJob(
      "set", "public.png", {}, {element(".."), element("../up.png"), element("ok.png")}));
  jobs.push_back(
      IRExportOptions::makeJob("valid", "com.microsoft.ico", "com.microsoft.ico", {element("16")}));
  target->setExportOptions(jobs);
  TempFolder parent;
  const fs::path out = parent / "out";
  fs::create_directory(out);
  Build build;
  build.run(*document, {target}, out);
  // The parent of out must still hold only out, so names such as ../escape wrote nothing next to
  // it.
  EXPECT_EQ(entries(parent.path()), std::set<std::string>{"out"});
  EXPECT_EQ(entries(out), (std::set<std::string>{"set", "valid.ico"}));
  EXPECT_EQ(entries(out / "set"), std::set<std::string>{"ok.png"});
  const std::vector<std::string> errors = build.generator->errors();
  EXPECT_EQ(errors, std::vector<std::string>(16, "File name is not valid"));
  // All errors are gathered into one text notification, which begins with the fixed heading
  // followed by the first error.
  ASSERT_EQ(build.recorder->texts.size(), 1u);
  EXPECT_EQ(build.recorder->texts[0].rfind("One or more errors occurred while building and "
                                           "exporting the icons.\n\nFile name is not valid\n",
                                           0),
            0u);
  EXPECT_EQ(build.recorder->names.back(), "generatorThread.ended");
}

TEST(BuildEngine, SingleItemBuildWritesExactlyTheChosenFile) {
  auto document = openDemo();
  TempFolder out;
  Build build;
  // The final true makes the destination the exact file to write rather than a folder, so the .ico
  // gets the chosen name.
  build.run(*document, {appTarget(*document, "Wind")}, out / "chosen.ico", true);
  EXPECT_EQ(entries(out.path()), std::set<std::string>{"chosen.ico"});
  EXPECT_EQ(elementIDs(out / "chosen.ico").size(), 4u);
}

TEST(BuildEngine, CancelDuringTheFirstTargetFinishesItAndSkipsTheRest) {
  auto document = openDemo();
  TempFolder out;
  Build build;
  auto* generator = build.generator.get();
  const auto render = generator->createPicture;
  // The hook cancels inside the first picture of the run. The current target still finishes:
  // Windows' 4 images are made and its .ico is written. MACO's 10 count toward the total of 14 but
  // are never generated.
  generator->createPicture = [generator, render](IRRenderingOptions& options) {
    generator->cancel();
    return render(options);
  };
  build.run(*document, {appTarget(*document, "Wind"), appTarget(*document, "MACO")}, out.path());
  EXPECT_EQ(entries(out.path()), std::set<std::string>{"Windows App icon.ico"});
  EXPECT_EQ(build.generator->createdItems().size(), 1u);
  EXPECT_EQ(build.generator->totalIcons(), 14);
  EXPECT_EQ(build.generator->generatedIcons(), 4);
  EXPECT_EQ(build.recorder->names, std::vector<std::string>{"generatorThread.ended"});
}

TEST(BuildEngine, AFailedQuantisationWritesFullColourWithOneNotCompressedErrorEach) {
  auto document = openDemo();
  const auto target = appTarget(*document, "MACO");
  target->setExportOptions(
      {IRExportOptions::makeJob("set", "public.png", {},
                                {IRExportOptions::makeElement("a.png", 128, 128, 72),
                                 IRExportOptions::makeElement("b.png", 256, 256, 144)})});
  TempFolder out;
  Build build;
  // Compression is turned on, so each PNG of the set goes through the quantiser after it is
  // written.
  build.generator->compressPNG = true;
  // Pictures of far more than 256 colours: no palette is good enough.
  build.generator->quantiser = pngQuantiser(100);
  build.run(*document, {target}, out.path());
  EXPECT_EQ(entries(out / "set"), (std::set<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(build.generator->errors(),
            (std::vector<std::string>{"Not compressed \"a.png\".", "Not compressed \"b.png\"."}));
  const auto log = build.generator->log();
  // Each file logs created and then a not-created line for its failed compression, and the
  // full-colour file is kept. The first log line (the start) and the last (Completed) are dropped
  // before comparing.
  const std::vector<std::string> expected{"\"a.png\" created.", "!! \"a.png\" not created",
                                          "\"b.png\" created.", "!! \"b.png\" not created"};
  EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end() - 1), expected);
  const auto bytes = readFile(out / "set" / "b.png");
  EXPECT_EQ(pngLayout(bytes).colourType, 6) << "written in full colour";
  EXPECT_TRUE(gfx::decodePNG(bytes));
}

// Every file of the set is quantised once (a palette image, logged as written and then
// compressed, in element order); the PNG data inside the .icns stays RGBA, which independent
// readers of .icns files read with its transparency.
TEST(BuildEngine, SetPNGsAreQuantisedAndICNSPNGDataIsRGBA) {
  auto document = openDemo();
  TempFolder out;
  Build build;
  build.generator->compressPNG = true;
  build.run(*document, {appTarget(*document, "MACO"), appTarget(*document, "iOS")}, out.path());
  EXPECT_EQ(build.generator->errors(), std::vector<std::string>{});
  const auto log = build.generator->log();
  std::vector<std::string> setLines;
  bool inSet = false;
  // Collects every log line after the iOS start line except Completed, which leaves only the set's
  // per-file lines.
  for (const std::string& line : log) {
    if (line == "Started work on \"iOS")
      inSet = true;
    else if (inSet && line != "Completed")
      setLines.push_back(line);
  }
  std::vector<std::string> expected;
  const DictionaryArray iosJobs = IRExportOptions::defaultOptions(2);
  const Value iosElements = iosJobs.front()->value("elements");
  for (const DictionaryPtr& element : *iosElements.asArray()) {
    const std::string id = element->value("ID").asString();
    expected.push_back("\"" + id + "\" created.");
    expected.push_back("\"" + id + "\" compressed.");
    EXPECT_EQ(pngLayout(readFile(out / "iOS App Icon" / id)).colourType, 3) << id;
  }
  EXPECT_EQ(setLines, expected);

  TempFolder extracted;
  const fs::path icns = out / "macOS App icon.icns";
  // icns2png -x writes into the current directory, so the command first changes into a temporary
  // folder.
  runTool("cd " + quoted(extracted.path()) + " && icns2png -x " + quoted(icns));
  const auto large = gfx::decodePNG(readFile(extracted / "macOS App icon_512x512x32.png"));
  ASSERT_TRUE(large) << "icns2png did not extract the 512-pixel image";
  const gfx::Bitmap& pixels = large.value().bitmap;
  // A corner pixel with alpha 0 and a centre pixel with alpha 255 show that the extracted image
  // kept its transparency.
  EXPECT_EQ(pixels.pixel(0, 0).a, 0) << "a transparent corner";
  EXPECT_EQ(pixels.pixel(256, 256).a, 255) << "an opaque centre";
  std::vector<std::string> errors;
  const auto reader = iconReader::readICNSData(readFile(icns), errors);
  ASSERT_TRUE(reader);
  // The project's reader checks the same thing from its side: every PNG-encoded element inside the
  // .icns must be colour type 6.
  for (const IconElementPtr& element : reader->elements) {
    if (element->pngData) {
      EXPECT_EQ(pngLayout(*element->pngData).colourType, 6) << element->identifierText();
    }
  }
}

// A reference build of the unedited demo supplies the expected bytes. The second build is held
// inside its first render while the test changes the target, styles and images, and must still
// write identical files.
TEST(BuildEngine, BuildsFromTheDocumentAsItWasWhenStarted) {
  auto reference = openDemo();
  TempFolder expected, actual;
  {
    Build build;
    build.run(*reference, {appTarget(*reference, "iOS")}, expected.path());
  }
  auto document = openDemo();
  const auto target = appTarget(*document, "iOS");
  Build build;
  std::mutex mutex;
  std::condition_variable changed;
  bool rendering = false, edited = false;
  const auto render = build.generator->createPicture;
  // The hook signals that rendering has started, then waits under the mutex for edited. This
  // guarantees the edits happen while the build is mid-render.
  build.generator->createPicture = [&, render](IRRenderingOptions& options) {
    {
      std::unique_lock lock(mutex);
      rendering = true;
      changed.notify_all();
      changed.wait(lock, [&] { return edited; });
    }
    return render(options);
  };
  // start returns while the build runs on, which is what lets this thread make the edits; wait
  // below blocks until the build is finished.
  ASSERT_TRUE(build.generator->start(*document, {target}, actual.path(), false));
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return rendering; });
    // The user edits while the build renders: new options, no layers, other fills and images.
    target->setExportOptions(
        {IRExportOptions::makeJob("changed", "com.microsoft.ico", "com.microsoft.ico", {})});
    // Layers are removed from index 0 until the count reaches zero, so no index is skipped as the
    // list shrinks.
    while (target->layerCount() > 0)
      target->removeLayer(*target->layer(0));
    document->styleSheet.clear();
    document->imageStore.clear();
    document->sharedLabelSettings->set("sharedLabel", "Edited");
    edited = true;
    changed.notify_all();
  }
  build.generator->wait();
  ASSERT_EQ(entries(actual.path()), std::set<std::string>{"iOS App Icon"});
  for (const std::string& name : entries(expected / "iOS App Icon"))
    EXPECT_EQ(readFile(actual / "iOS App Icon" / name), readFile(expected / "iOS App Icon" / name))
        << name;
}

TEST(BuildEngine, RenderingOnSeveralThreadsWritesTheSameFilesAndLogAsOne) {
  // Every target of every icon of the demo: each renderer draws a different sequence of
  // sizes, so nothing one rendering leaves behind may change the next.
  auto document = openDemo();
  std::vector<std::shared_ptr<IRTargetDescription>> targets;
  for (const auto& icon : document->icons())
    for (const auto& target : icon->allTargets())
      targets.push_back(target);
  TempFolder one, several;
  Build alone, together;
  // One renderer against three, on the same targets and document.
  alone.generator->renderThreads = 1;
  together.generator->renderThreads = 3;
  alone.run(*document, targets, one.path());
  together.run(*document, targets, several.path());
  // The logs and error lists must match line for line, so several renderers must still report in
  // job order.
  EXPECT_EQ(together.generator->log(), alone.generator->log());
  EXPECT_EQ(together.generator->errors(), alone.generator->errors());
  std::size_t files = 0;
  // Every file of the single-thread tree must exist in the other tree with the same bytes.
  for (const auto& entry : fs::recursive_directory_iterator(one.path())) {
    if (!entry.is_regular_file())
      continue;
    ++files;
    const fs::path relative = fs::relative(entry.path(), one.path());
    EXPECT_EQ(readFile(several / relative), readFile(entry.path())) << relative;
  }
  // More than 10 files must have been compared, so the test cannot pass on an empty output tree.
  EXPECT_GT(files, 10u);
}

TEST(BuildEngine, ARenderingThatThrowsEndsTheRunAsAnUnexpectedErrorOnEveryThreadCount) {
  for (const unsigned renderers : {1u, 3u}) {
    auto document = openDemo();
    TempFolder out;
    Build build;
    build.generator->renderThreads = renderers;
    const auto render = build.generator->createPicture;
    // Throwing on the 256-pixel picture must reach unexpectedError with the original message. The
    // run must still end with the ended notification and write no .icns, with one renderer or with
    // three.
    build.generator->createPicture = [render](IRRenderingOptions& options) {
      if (options.iconArea.width == 256)
        throw std::runtime_error("the drawing library gave up");
      return render(options);
    };
    std::string caught;
    build.generator->unexpectedError = [&](std::exception_ptr error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        caught = e.what();
      }
    };
    build.run(*document, {appTarget(*document, "MACO")}, out.path());
    EXPECT_EQ(caught, "the drawing library gave up") << renderers << " renderers";
    EXPECT_EQ(build.recorder->names, std::vector<std::string>{"generatorThread.ended"});
    EXPECT_TRUE(entries(out.path()).empty()) << "the .icns was not written";
  }
}

TEST(BuildEngine, UnwritableDestinationIsReportedPerFile) {
  auto document = openDemo();
  TempFolder out;
  Build build;
  // The destination folder does not exist. The one file fails with an error that begins with Not
  // created and its name, followed by the cause, and no item is recorded as created.
  build.run(*document, {appTarget(*document, "Wind")}, out / "missing-folder");
  const auto errors = build.generator->errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Not created \"Windows App icon.ico\": ", 0), 0u) << errors[0];
  EXPECT_TRUE(build.generator->createdItems().empty());
}

} // namespace

namespace {

using namespace buildtest;

// The count moves with every image, not once a file is written: each picture is asked for
// with the images before it counted; the items finished are announced with their images.
TEST(BuildEngine, ProgressCountsEveryImageAndEachItemIsAnnounced) {
  auto document = openDemo();
  TempFolder out;
  Build build;
  BuildEngine* generator = build.generator.get();
  generator->renderThreads = 1; // pictures are made in the jobs' order, when needed
  std::vector<std::int64_t> countAtPicture;
  const auto render = generator->createPicture;
  generator->createPicture = [generator, render, &countAtPicture](IRRenderingOptions& options) {
    // Records how many images were counted before this picture is drawn.
    countAtPicture.push_back(generator->generatedIcons());
    return render(options);
  };
  std::vector<std::pair<fs::path, std::int64_t>> items;
  generator->itemWritten = [&items](const fs::path& item, std::int64_t images) {
    items.emplace_back(item, images);
  };
  build.run(*document, {appTarget(*document, "MACO"), appTarget(*document, "iOS")}, out.path());
  ASSERT_GT(countAtPicture.size(), 3u);
  EXPECT_EQ(countAtPicture.front(), 0);
  EXPECT_TRUE(std::is_sorted(countAtPicture.begin(), countAtPicture.end()));
  // Because images are counted one at a time, the fourth picture sees between 1 and 9 finished
  // images; counting only once per file would show 0 until the whole .icns of 10 was written.
  EXPECT_GT(countAtPicture[3], 0) << "the fourth picture of the .icns comes after others counted";
  EXPECT_LT(countAtPicture[3], 10) << "before the .icns file is written";
  EXPECT_EQ(generator->generatedIcons(), generator->totalIcons());
  ASSERT_EQ(items.size(), 2u);
  // The .icns is announced once, with all 10 of its images.
  EXPECT_EQ(items[0], std::make_pair(out / "macOS App icon.icns", std::int64_t(10)));
  EXPECT_EQ(items[1].first.parent_path(), out.path());
  // A set is announced as its folder, with an image count equal to the number of files in that
  // folder.
  EXPECT_EQ(items[1].second, std::int64_t(std::distance(fs::directory_iterator(items[1].first),
                                                        fs::directory_iterator())))
      << "a set counts the files it holds";
  EXPECT_EQ(generator->createdItems(), (std::vector<fs::path>{items[0].first, items[1].first}));
}

} // namespace
