#include "host/site.hpp"

#include <gtest/gtest.h>

#include <set>

#include "host/policy.hpp"
#include "host/testing.hpp"

namespace kvilta {
namespace {

// Resolves to src/tests/standin from the path of this source file, so the sources must still be in
// place when the test runs.
const std::filesystem::path kStandin = std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/standin";

TEST(EmbeddedSite, HoldsEveryFileOfTheSiteDecompressedAsItWas) {
    const EmbeddedSite& site = standin_site();
    // Comparing whole sets catches both a file on disk that was not embedded and an embedded entry
    // that has no file on disk.
    std::set<std::string> on_disk, embedded;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kStandin))
        if (entry.is_regular_file())
            on_disk.insert((std::filesystem::path("/") / entry.path().lexically_relative(kStandin)).generic_string());
    for (const EmbeddedFile& file : site.files) {
        embedded.insert(std::string(file.path));
        const std::optional<std::string> content = site.content(file);
        ASSERT_TRUE(content) << file.path;
        // The leading slash has to go: joining kStandin with an absolute path would give that
        // absolute path alone.
        EXPECT_EQ(*content, testing::read_file(kStandin / std::string(file.path.substr(1)))) << file.path;
    }
    EXPECT_EQ(embedded, on_disk);
}

TEST(EmbeddedSite, LooksUpThePathThenHtmlThenIndexThenTheStartPage) {
    // The last three rows fall through to the start page. That includes a missing script, which
    // lookup answers with the HTML page instead of null.
    const struct {
        std::string request, served;
    } cases[] = {
        {"/", "/index.html"},
        {"/index.html", "/index.html"},
        {"/guide/", "/guide/index.html"},
        {"/guide", "/guide/index.html"},
        {"/formats", "/formats.html"},  // before "/formats/index.html"
        {"/formats/", "/formats.html"},
        {"/formats/index.html", "/formats/index.html"},
        {"/assets/core.wasm", "/assets/core.wasm"},
        {"/assets/boot.js/", "/assets/boot.js"},
        {"/robots", "/index.html"},
        {"/lesson/frame", "/index.html"},
        {"/assets/missing.js", "/index.html"},
    };
    for (const auto& c : cases) {
        const EmbeddedFile* file = standin_site().lookup(c.request);
        ASSERT_NE(file, nullptr) << c.request;
        EXPECT_EQ(file->path, c.served) << c.request;
    }
}

TEST(EmbeddedSite, NamesTheContentTypeByExtension) {
    // The ".CSS" row shows that case is ignored. The last two rows have no extension, and the
    // second of them has a dot in a folder name that must not be taken for one.
    const struct {
        std::string path, type;
    } cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/assets/index-4f2a.js", "text/javascript; charset=utf-8"},
        {"/assets/index-4f2a.CSS", "text/css; charset=utf-8"},
        {"/assets/lenex-9c1d.wasm", "application/wasm"},
        {"/site.webmanifest", "application/manifest+json"},
        {"/brand-mark.svg", "image/svg+xml"},
        {"/icon-192.png", "image/png"},
        {"/sitemap.xml", "application/xml"},
        {"/robots.txt", "text/plain; charset=utf-8"},
        {"/assets/plex-sans.woff2", "font/woff2"},
        {"/LICENSE", "application/octet-stream"},
        {"/v1.2/LICENSE", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(content_type(c.path), c.type) << c.path;
}

TEST(EmbeddedSite, ServesEachPageWithThePolicyAndItsOwnScriptHashes) {
    // Written out instead of rendered from kConfig, so a change of the release policy has to be
    // repeated here. script-src stands last, which is why the expected hashes can simply be
    // appended to this text.
    const std::string base =
        "default-src 'self'; style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; img-src 'self' data: "
        "blob:; font-src 'self' data: https://fonts.gstatic.com; connect-src 'self' kvilta:; script-src 'self' "
        "'wasm-unsafe-eval'";
    const std::string injected = "'sha256-injected'";
    const struct {
        std::string request, type, policy;
    } cases[] = {
        // The start page's structured-data block.
        {"/", "text/html; charset=utf-8", base + " 'sha256-x4B6bpX8Wvhv2WDpvC01tGf79jX8bht+y78zLz+MQIg=' " + injected},
        {"/guide/", "text/html; charset=utf-8",
         base + " 'sha256-Ju8QgWqPJTPP5Xkz4xl6kZxs194DvPCZYMSj7Fe2XQ8=' " + injected},
        {"/formats", "text/html; charset=utf-8", base + " " + injected},
        {"/assets/core.wasm", "application/wasm", base + " " + injected},
    };
    for (const auto& c : cases) {
        const platform::Resource resource = serve_embedded(standin_site(), c.request, injected);
        EXPECT_EQ(resource.status, 200) << c.request;
        EXPECT_EQ(resource.content_type, c.type) << c.request;
        EXPECT_EQ(resource.content_security_policy, c.policy) << c.request;
    }
    EXPECT_EQ(serve_embedded(standin_site(), "/formats", injected).body, testing::read_file(kStandin / "formats.html"));
}

TEST(Policy, DevelopmentAllowsTheServersSocketAndInlineScripts) {
    // Rendered without script sources on purpose of the result: browsers ignore 'unsafe-inline' in
    // a directive that also holds a hash.
    EXPECT_EQ(render_policy(kConfig.policy.development),
              "default-src 'self'; style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; img-src 'self' "
              "data: blob:; font-src 'self' data: https://fonts.gstatic.com; connect-src 'self' kvilta: "
              "ws://127.0.0.1:1420; script-src 'self' 'wasm-unsafe-eval' 'unsafe-inline'");
}

}  // namespace
}  // namespace kvilta
