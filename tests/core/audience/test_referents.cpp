#include <gtest/gtest.h>

#include <unordered_map>

#include "OutilsAudience.h"
#include "core/audience/Referents.h"
#include "core/audience/TexteUtf8.h"

using namespace kestrane;
using namespace kestrane::test;

TEST(Referents, HoteDuReferent) {
    struct Cas {
        const char* referent;
        const char* hote;
    } cas[] = {
        {"http://www.example.com/page.html", "example.com"},
        {"https://Example.COM:8443/a?b=c", "example.com"},
        {"http://WWW.Example.com.:80", "example.com"},
        {"http://user:secret@www.example.org/", "example.org"},
        {"https://www2.example.org#x", "www2.example.org"},
        {"//cdn.example.net/x.js", "cdn.example.net"},
        {"android-app://com.google.android.gm/", "com.google.android.gm"},
        {"http://[2001:DB8::1]:8080/", "[2001:db8::1]"},
        {"http://192.168.1.1:3000", "192.168.1.1"},
        // Internationalised names: in UTF-8 (any case), in Windows-1252, or as punycode.
        {"http://www.CAF\xC3\x89.fr/menu", "caf\xC3\xA9.fr"},
        {"http://xn--caf-dma.fr/", "caf\xC3\xA9.fr"},
        {"http://WWW.XN--CAF-DMA.FR/", "caf\xC3\xA9.fr"},
        {"http://caf\xE9.fr/", "caf\xC3\xA9.fr"},
        // Bytes a server escaped ("\xe9" as four characters), and a backslash that is no escape.
        {"http://CAF\\xc3\\x89.fr/", "caf\xC3\xA9.fr"},
        {"http://caf\\xe9.fr\\xZZ/", "caf\xC3\xA9.fr\\xzz"},
        {"https://www.maison-p%C3%A2tes.net/", "maison-p\xC3\xA2tes.net"},
        // No host.
        {"-", ""},
        {"", ""},
        {"about:blank", ""},
        {"/relative/page.html", ""},
        {"www.example.com/page", ""},
        {"http://", ""},
        {"http://:80/", ""},
    };
    for (const Cas& c : cas) EXPECT_EQ(hoteReferent(c.referent), c.hote) << c.referent;
}

TEST(Referents, MoteursDeRecherche) {
    for (const char* h : {"google.com", "google.co.uk", "google.com.br", "images.google.fr",
                          "bing.com", "fr.search.yahoo.com", "yandex.ru", "baidu.com",
                          "duckduckgo.com", "r.duckduckgo.com", "qwant.com", "ecosia.org"}) {
        EXPECT_TRUE(moteurRecherche(h)) << h;
    }
    for (const char* h : {"google", "google.example.org", "notgoogle.com", "example.com",
                          "bing.example.co.uk", "mail.yahoo.example.com", ""}) {
        EXPECT_FALSE(moteurRecherche(h)) << h;
    }
}

TEST(Referents, TermesDeRecherche) {
    struct Cas {
        const char* referent;
        const char* termes;
    } cas[] = {
        {"https://www.google.fr/search?q=Caf%C3%A9+cr%C3%A8me&ie=utf-8",
         "caf\xC3\xA9 cr\xC3\xA8me"},
        {"https://www.google.fr/search?q=CAF%C9%20CR%C8ME", "caf\xC3\xA9 cr\xC3\xA8me"},
        {"https://www.google.fr/search?q=caf\xE9", "caf\xC3\xA9"},
        {"https://www.google.fr/search?q=caf\\xe9+%5Cx41", "caf\xC3\xA9 \\x41"},
        {"https://www.bing.com/search?form=X&q=++deux+%20+espaces%09fin+", "deux espaces fin"},
        {"https://search.yahoo.com/search?fr=yfp&p=%C3%9CBER",
         "\xC3\xBC"
         "ber"},
        {"https://yandex.ru/search/?lr=213&text=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82",
         "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"https://www.baidu.com/s?ie=utf-8&wd=%E4%BD%A0%E5%A5%BD", "\xE4\xBD\xA0\xE5\xA5\xBD"},
        {"https://duckduckgo.com/?query=a%2Bb&t=h_", "a+b"},
        {"https://www.google.com/url?sa=t&q=&url=http%3A%2F%2Fx", ""},
        {"https://www.google.com/search?oq=pas+ceci", ""},
        {"https://www.google.com/search?q=100%+s%FBr%", "100% s\xC3\xBBr%"},
        {"https://www.google.com/#q=fragment", ""},
        {"https://www.google.com/search?q=a%C2%A0b", "a b"},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(termesRecherche(rechercheBrute(c.referent)), c.termes) << c.referent;
    }
}

TEST(Referents, TextesEnUtf8) {
    EXPECT_TRUE(estUtf8("caf\xC3\xA9"));
    EXPECT_FALSE(estUtf8("caf\xE9"));
    EXPECT_FALSE(estUtf8("\xC0\xAF"));  // an overlong "/"
    EXPECT_EQ(texteUtf8("\x80 \x9C"), "\xE2\x82\xAC \xC5\x93");
    EXPECT_EQ(minusculesUtf8("\xC3\x89T\xC3\x89 \xCE\xA3 \xC4\xB0"),
              "\xC3\xA9t\xC3\xA9 \xCF\x83 i\xCC\x87");
}

// The tables: hosts and terms counted per request, largest first, and only the engines' terms.
TEST(Referents, TablesDesSitesEtDesRecherches) {
    const char* referents[] = {
        "http://www.example.com/a",
        "-",
        "https://EXAMPLE.com:443/b",
        "https://www.google.fr/search?q=Kestrane",
        "https://www.google.fr/search?q=kestrane",
        "https://www.bing.com/search?q=journal+web",
        "http://example.org/?q=pas+un+moteur",
        "about:blank",
        "https://www.google.fr/search?q=KESTRANE",
    };
    std::vector<Ligne> lignes;
    for (const char* r : referents) {
        Ligne l;
        l.referent = r;
        lignes.push_back(l);
    }
    const Audience au = audienceDe(lignes);
    EXPECT_EQ(requetes(au.sitesReferents),
              (Paires{{"google.fr", 3}, {"example.com", 2}, {"bing.com", 1}, {"example.org", 1}}));
    EXPECT_EQ(requetes(au.recherches), (Paires{{"kestrane", 3}, {"journal web", 1}}));
    EXPECT_EQ(au.requetes, 9);
}

// The statistics pass counts every referrer already: the tables made from its counts are those
// counted line by line.
TEST(Referents, TablesDesComptesDeProvenances) {
    const Journal journal = Journal::charger(KESTRANE_ACCES_5000);
    ReglagesAudience sansLignes;
    sansLignes.referentsParLigne = false;
    const Audience parLigne = audienceDe(journal);
    Audience apres = audienceDe(journal, sansLignes);
    EXPECT_TRUE(apres.sitesReferents.empty());
    std::vector<std::pair<std::string_view, int64_t>> provenances;
    std::unordered_map<std::string_view, std::size_t> numeros;
    for (std::size_t i = 0; i < journal.nbLignes(); ++i) {
        const std::string_view p = analyserLigne(journal.ligne(i)).pagePrecedente;
        const auto [it, nouveau] = numeros.try_emplace(p, provenances.size());
        if (nouveau) provenances.emplace_back(p, 0);
        ++provenances[it->second].second;
    }
    compterReferents(apres, provenances);
    ASSERT_GT(parLigne.sitesReferents.size(), 10u);
    ASSERT_GT(parLigne.recherches.size(), 10u);
    EXPECT_EQ(requetes(apres.sitesReferents), requetes(parLigne.sitesReferents));
    EXPECT_EQ(requetes(apres.recherches), requetes(parLigne.recherches));
    // Enough referrers to be counted in two halves, each on its core: the list given several
    // times over, the same tables with every count as many times.
    std::vector<std::pair<std::string_view, int64_t>> plusieurs;
    int64_t fois = 0;
    for (; plusieurs.size() < 5000; ++fois) {
        plusieurs.insert(plusieurs.end(), provenances.begin(), provenances.end());
    }
    Audience deuxMoities = audienceDe(journal, sansLignes);
    compterReferents(deuxMoities, plusieurs);
    const auto multiplier = [fois](Paires p) {
        for (auto& e : p) e.second *= fois;
        return p;
    };
    EXPECT_EQ(requetes(deuxMoities.sitesReferents), multiplier(requetes(parLigne.sitesReferents)));
    EXPECT_EQ(requetes(deuxMoities.recherches), multiplier(requetes(parLigne.recherches)));
}
