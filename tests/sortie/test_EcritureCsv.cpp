#include "EcritureCsv.h"

#include <algorithm> // std::count
#include <charconv>  // std::from_chars
#include <cmath>     // std::isnan
#include <csignal>   // std::signal, SIGXFSZ, SIGPIPE
#include <cstdint>   // std::uint64_t
#include <cstdio>    // std::remove
#include <cstring>   // std::memcpy
#include <fstream>   // std::ifstream
#include <gtest/gtest.h>
#include <limits>         // numeric_limits
#include <random>         // std::mt19937_64
#include <sstream>        // std::stringstream
#include <string>         // std::string
#include <sys/resource.h> // setrlimit, RLIMIT_FSIZE: a file that cannot grow past a size
#include <unistd.h>       // pipe, close
#include <vector>         // std::vector

namespace
{
std::string litFichier(const std::string& chemin)
{
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream contenu;
    contenu << f.rdbuf();
    return contenu.str();
}

std::string cheminTemporaire(const char* nom)
{
    return ::testing::TempDir() + nom;
}

// The fields of each data row (the two header lines skipped), read with from_chars.
std::vector<std::vector<double>> litLignes(const std::string& texte)
{
    std::vector<std::vector<double>> lignes;
    std::size_t debut = 0;
    for (int numero = 0; debut < texte.size(); ++numero)
    {
        const std::size_t fin = texte.find('\n', debut);
        if (numero >= 2)
        {
            std::vector<double> champs;
            const char* p = texte.data() + debut;
            const char* const finLigne = texte.data() + fin;
            while (p < finLigne)
            {
                double v = 0;
                const std::from_chars_result r = std::from_chars(p, finLigne, v);
                EXPECT_EQ(r.ec, std::errc()) << "row " << numero;
                champs.push_back(v);
                p = r.ptr + 1;
            }
            lignes.push_back(champs);
        }
        debut = fin + 1;
    }
    return lignes;
}

bool memesBits(double a, double b)
{
    if (std::isnan(a) && std::isnan(b))
        return true;
    std::uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

DescriptionCsv description(int n, const std::vector<double>& zeros)
{
    return {n, "rk4", "dense", 0.001, 3.0, 62.83185307179586, 98.1, zeros.data(), zeros.data(), 1, 10.0, 10000};
}

// The two places where the rows can be formatted.
struct Redaction
{
    const char* nom;
    RedactionCsv redaction;
};
constexpr Redaction redactions[] = {{"fil a part", RedactionCsv::FilAPart},
                                    {"en ligne", RedactionCsv::EnLigne}};

// A run to write, made up row by row from its number alone, so that it can be written again
// the same, alone or beside another.
struct Course
{
    const char* nom;
    int masses;
    int chaines;
    int groupesMemoire; // memory columns of a single chain (x_, y_)
    int lignes;
};

const char* const prefixesMemoire[] = {"x_", "y_"};

// Row l's value k: short and long texts, negative zero, and a nan now and then.
double valeur(int l, long k)
{
    switch ((l + k) % 5)
    {
    case 0:
        return 0.5 * static_cast<double>(l % 1000) - static_cast<double>(k);
    case 1:
        return static_cast<double>(l) / 7.0 + static_cast<double>(k);
    case 2:
        return -0.0;
    case 3:
        return 1e-300 * static_cast<double>(l + 1);
    default:
        return l % 97 == 0 ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(k) / 3.0;
    }
}

// Writes run c's header (l < 0) or its row l; the second chain of several stops half-way.
int ecritEtape(EcrivainCsv* e, const Course& c, int l)
{
    const std::vector<double> zeros(static_cast<std::size_t>(c.masses), 0.0);
    if (l < 0)
    {
        std::vector<DescriptionCsv> d(static_cast<std::size_t>(c.chaines), description(c.masses, zeros));
        d[0].groupesMemoire = c.groupesMemoire;
        d[0].prefixesMemoire = prefixesMemoire;
        return ecritEnteteCsvChaines(e, d.data(), c.chaines);
    }
    const long parChaine = 2L * c.masses + 4;
    std::vector<double> v(static_cast<std::size_t>(c.chaines * parChaine + c.groupesMemoire * c.masses));
    for (std::size_t k = 0; k < v.size(); ++k)
        v[k] = valeur(l, static_cast<long>(k));
    std::vector<LigneChaineCsv> chaines;
    for (int k = 0; k < c.chaines; ++k)
    {
        const double* g = v.data() + k * parChaine;
        chaines.push_back({g, g + c.masses, g[2 * c.masses], g[2 * c.masses + 1], g[2 * c.masses + 2],
                           g[2 * c.masses + 3], k == 1 && 2 * l > c.lignes});
    }
    chaines[0].memoire = v.data() + c.chaines * parChaine;
    return ecritLigneCsvChaines(e, 0.25 * l, chaines.data(), c.chaines);
}

// Run c written alone into chemin, read back.
std::string ecritSeule(const Course& c, RedactionCsv redaction, const std::string& chemin)
{
    EcrivainCsv ecrivain;
    EXPECT_EQ(ouvreCsv(&ecrivain, chemin.c_str(), redaction), 0);
    for (int l = -1; l < c.lignes; ++l)
        EXPECT_EQ(ecritEtape(&ecrivain, c, l), 0);
    EXPECT_EQ(fermeCsv(&ecrivain), 0);
    const std::string texte = litFichier(chemin);
    std::remove(chemin.c_str());
    return texte;
}

long nombreLignes(const std::string& texte)
{
    return std::count(texte.begin(), texte.end(), '\n');
}
} // namespace

TEST(EcritureCsv, EnteteListeLesParametresEtNommeLesColonnes)
{
    const std::string chemin = cheminTemporaire("entete.csv");
    const double angles[] = {1.5707963267948966, 0.0};
    const double vitesses[] = {0.0, -0.5};
    const DescriptionCsv d{2, "rk4", "linear", 0.001, 3.0, 62.83185307179586, 98.1, angles, vitesses, 10, 2.5, 2500};
    EcrivainCsv ecrivain;
    ASSERT_EQ(ouvreCsv(&ecrivain, chemin.c_str(), RedactionCsv::FilAPart), 0);
    ASSERT_EQ(ecritEnteteCsv(&ecrivain, &d), 0);
    ASSERT_EQ(fermeCsv(&ecrivain), 0);
    EXPECT_EQ(litFichier(chemin), "# masses=2 integrator=rk4 accelerations=linear step_s=0.001 slowdown=3 "
                                  "threshold_rad_s=62.83185307179586 gravity_s-2=98.1 "
                                  "theta0_rad=1.5707963267948966,0 omega0_rad_s=0,-0.5 rows_every=10 "
                                  "duration_s=2.5 steps=2500\n"
                                  "t,theta_1,theta_2,omega_1,omega_2,kinetic,potential,total,relative_change\n");
    std::remove(chemin.c_str());
}

// Values that break a fixed precision, and random bit patterns; enough rows (and, with many
// masses, rows long enough) to go through the buffer many times.
TEST(EcritureCsv, LesNombresSeRelisentIdentiques)
{
    constexpr double speciaux[] = {0.0,
                                   -0.0,
                                   1.0 / 3.0,
                                   0.1,
                                   98.1,
                                   628.3185307179587,
                                   std::numeric_limits<double>::denorm_min(),
                                   -std::numeric_limits<double>::min(),
                                   std::numeric_limits<double>::max(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(),
                                   5e-324,
                                   1e23,
                                   9007199254740993.0};
    struct Cas
    {
        const char* nom;
        int masses;
        int lignes;
    };
    for (const Cas& c : {Cas{"trois masses", 3, 4000}, Cas{"lignes plus longues que le tampon", 3000, 4}})
    {
        SCOPED_TRACE(c.nom);
        std::mt19937_64 hasard(12);
        const std::vector<double> zeros(static_cast<std::size_t>(c.masses), 0.0);
        const DescriptionCsv d = description(c.masses, zeros);
        const std::string chemin = cheminTemporaire("aller-retour.csv");
        std::vector<std::vector<double>> ecrites;
        EcrivainCsv ecrivain;
        ASSERT_EQ(ouvreCsv(&ecrivain, chemin.c_str(), RedactionCsv::FilAPart), 0);
        ASSERT_EQ(ecritEnteteCsv(&ecrivain, &d), 0);
        std::size_t k = 0;
        for (int l = 0; l < c.lignes; ++l)
        {
            std::vector<double> ligne(static_cast<std::size_t>(2 * c.masses + 5));
            for (double& v : ligne)
            {
                if (k < std::size(speciaux))
                    v = speciaux[k++];
                else
                {
                    const std::uint64_t bits = hasard();
                    std::memcpy(&v, &bits, sizeof v);
                }
            }
            const double* p = ligne.data();
            ASSERT_EQ(ecritLigneCsv(&ecrivain, p[0], p + 1, p + 1 + c.masses, p[2 * c.masses + 1],
                                    p[2 * c.masses + 2], p[2 * c.masses + 3], p[2 * c.masses + 4]),
                      0);
            ecrites.push_back(ligne);
        }
        ASSERT_EQ(fermeCsv(&ecrivain), 0);
        const std::vector<std::vector<double>> lues = litLignes(litFichier(chemin));
        ASSERT_EQ(lues.size(), ecrites.size());
        for (std::size_t l = 0; l < lues.size(); ++l)
        {
            ASSERT_EQ(lues[l].size(), ecrites[l].size()) << "row " << l;
            for (std::size_t i = 0; i < lues[l].size(); ++i)
                ASSERT_TRUE(memesBits(lues[l][i], ecrites[l][i]))
                    << "row " << l << " field " << i << ": " << lues[l][i] << " != " << ecrites[l][i];
        }
        std::remove(chemin.c_str());
    }
}

// A write that fails is reported once, with the path and the system's reason, whether it shows
// while rows are written (the buffer fills) or only when the output is closed, with the rows
// formatted on the writer's thread or in the caller's.
TEST(EcritureCsv, UneEcritureRateeEstSignaleeUneFois)
{
    struct Cas
    {
        const char* nom;
        const char* chemin;
        int lignes;
        int resultatOuverture;
        int resultatFermeture;
        const char* message;
    };
    const Cas cas[] = {
        {"disque plein, a la fermeture", "/dev/full", 3, 0, -1,
         "fil: cannot write /dev/full: No space left on device.\n"},
        {"disque plein, en cours d'ecriture", "/dev/full", 100000, 0, -1,
         "fil: cannot write /dev/full: No space left on device.\n"},
        {"dossier absent", "/dossier-absent/trajectoire.csv", 0, -1, -1,
         "fil: cannot write /dossier-absent/trajectoire.csv: No such file or directory.\n"},
        {"un dossier", "/", 0, -1, -1, "fil: cannot write /: Is a directory.\n"},
    };
    const std::vector<double> zeros(4, 0.0);
    const DescriptionCsv d = description(4, zeros);
    for (const Redaction& r : redactions)
        for (const Cas& c : cas)
        {
            SCOPED_TRACE(std::string(r.nom) + ", " + c.nom);
            EcrivainCsv ecrivain;
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(ouvreCsv(&ecrivain, c.chemin, r.redaction), c.resultatOuverture);
            int premierEchec = -1;
            if (c.resultatOuverture == 0)
            {
                EXPECT_EQ(ecritEnteteCsv(&ecrivain, &d), 0);
                for (int l = 0; l < c.lignes; ++l)
                    if (ecritLigneCsv(&ecrivain, l, zeros.data(), zeros.data(), 0, 0, 0, 0) != 0 &&
                        premierEchec < 0)
                        premierEchec = l;
            }
            EXPECT_EQ(fermeCsv(&ecrivain), c.resultatFermeture);
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
            // Rows that outgrow the queue (a million doubles) make the simulation wait for the
            // writer, which has met the full disk by then: the failure shows before the end,
            // whatever the timing.
            EXPECT_EQ(premierEchec >= 0, c.lignes > 1000);
        }
}

TEST(EcritureCsv, UneLigneSansEnteteEstRefusee)
{
    const std::string chemin = cheminTemporaire("sans-entete.csv");
    const double zero = 0.0;
    EcrivainCsv ecrivain;
    ASSERT_EQ(ouvreCsv(&ecrivain, chemin.c_str(), RedactionCsv::FilAPart), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ecritLigneCsv(&ecrivain, 0, &zero, &zero, 0, 0, 0, 0), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fil: a CSV row before the header.\n");
    EXPECT_EQ(fermeCsv(&ecrivain), 0);
    EXPECT_EQ(litFichier(chemin), "");
    std::remove(chemin.c_str());
}

// Several chains in one file: what they share once, then each one's integrator and start under
// its group's name; a stopped chain's group reads nan; a row of another number of chains is refused.
TEST(EcritureCsv, PlusieursChainesUnGroupeDeColonnesChacune)
{
    const std::string chemin = cheminTemporaire("chaines.csv");
    const double angles[] = {0.5, -0.25};
    const double vitesses[] = {0.0, 2.0};
    const DescriptionCsv d[] = {{1, "euler", "dense", 0.001, 3.0, 20.0, 98.1, &angles[0], &vitesses[0], 5, 0.01, 10},
                                {1, "rk4", "dense", 0.001, 3.0, 20.0, 98.1, &angles[1], &vitesses[1], 5, 0.01, 10}};
    EcrivainCsv ecrivain;
    ASSERT_EQ(ouvreCsv(&ecrivain, chemin.c_str(), RedactionCsv::FilAPart), 0);
    ASSERT_EQ(ecritEnteteCsvChaines(&ecrivain, d, 2), 0);
    const LigneChaineCsv ligne[] = {{&angles[0], &vitesses[0], 1.0, 2.0, 3.0, 0.125, false},
                                    {&angles[1], &vitesses[1], 4.0, 5.0, 9.0, -0.5, false}};
    ASSERT_EQ(ecritLigneCsvChaines(&ecrivain, 0.0, ligne, 2), 0);
    const LigneChaineCsv arretee[] = {ligne[0], {nullptr, nullptr, 0.0, 0.0, 0.0, 0.0, true}};
    ASSERT_EQ(ecritLigneCsvChaines(&ecrivain, 0.005, arretee, 2), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ecritLigneCsvChaines(&ecrivain, 0.01, ligne, 1), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fil: a CSV row of 1 chains under a header of 2.\n");
    ASSERT_EQ(fermeCsv(&ecrivain), 0);
    EXPECT_EQ(litFichier(chemin),
              "# chains=2 masses=1 accelerations=dense step_s=0.001 slowdown=3 threshold_rad_s=20 gravity_s-2=98.1 "
              "rows_every=5 duration_s=0.01 steps=10 chain1_integrator=euler chain1_theta0_rad=0.5 "
              "chain1_omega0_rad_s=0 "
              "chain2_integrator=rk4 chain2_theta0_rad=-0.25 chain2_omega0_rad_s=2\n"
              "t,chain1_theta_1,chain1_omega_1,chain1_kinetic,chain1_potential,chain1_total,chain1_relative_change,"
              "chain2_theta_1,chain2_omega_1,chain2_kinetic,chain2_potential,chain2_total,chain2_relative_change\n"
              "0,0.5,0,1,2,3,0.125,-0.25,2,4,5,9,-0.5\n"
              "0.005,0.5,0,1,2,3,0.125,nan,nan,nan,nan,nan,nan\n");
    std::remove(chemin.c_str());
}

// The rows formatted on the writer's thread or in the caller's make the same bytes: rows many to
// a buffer, rows longer than the buffer, rows of several chains that go through the queue more
// than once (a million doubles), a chain's memory columns.
TEST(EcritureCsv, LesDeuxRedactionsDonnentLesMemesOctets)
{
    const Course courses[] = {{"une masse", 1, 1, 0, 20000},
                              {"lignes plus longues que le tampon", 5000, 1, 0, 12},
                              {"deux chaines, la file parcourue deux fois", 30, 2, 0, 18000},
                              {"colonnes de memoire", 4, 1, 2, 3000}};
    for (const Course& c : courses)
    {
        SCOPED_TRACE(c.nom);
        const std::string aPart = ecritSeule(c, RedactionCsv::FilAPart, cheminTemporaire("fil-a-part.csv"));
        const std::string enLigne = ecritSeule(c, RedactionCsv::EnLigne, cheminTemporaire("en-ligne.csv"));
        EXPECT_EQ(nombreLignes(aPart), c.lignes + 2);
        EXPECT_TRUE(aPart == enLigne)
            << "the files differ, of " << aPart.size() << " and " << enLigne.size() << " bytes";
    }
}

// Two writers live in one process, their rows interleaved: each file is the one its run makes
// alone, whatever the other writer does beside it or where it formats its rows.
TEST(EcritureCsv, DeuxEcrivainsALaFoisFontChacunSonFichier)
{
    const Course premiere{"trois masses", 3, 1, 2, 30000};
    const Course seconde{"deux chaines de trente masses", 30, 2, 0, 18000};
    struct Cas
    {
        const char* nom;
        RedactionCsv redactionPremiere;
        RedactionCsv redactionSeconde;
    };
    const Cas cas[] = {{"deux fils a part", RedactionCsv::FilAPart, RedactionCsv::FilAPart},
                       {"un fil a part, l'autre en ligne", RedactionCsv::FilAPart, RedactionCsv::EnLigne}};
    const std::string seulePremiere =
        ecritSeule(premiere, RedactionCsv::FilAPart, cheminTemporaire("seule1.csv"));
    const std::string seuleSeconde =
        ecritSeule(seconde, RedactionCsv::FilAPart, cheminTemporaire("seule2.csv"));
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const std::string chemins[] = {cheminTemporaire("ensemble1.csv"), cheminTemporaire("ensemble2.csv")};
        EcrivainCsv ecrivains[2];
        ASSERT_EQ(ouvreCsv(&ecrivains[0], chemins[0].c_str(), c.redactionPremiere), 0);
        ASSERT_EQ(ouvreCsv(&ecrivains[1], chemins[1].c_str(), c.redactionSeconde), 0);
        for (int l = -1; l < premiere.lignes || l < seconde.lignes; ++l)
        {
            const int premier = l < premiere.lignes ? ecritEtape(&ecrivains[0], premiere, l) : 0;
            const int second = l < seconde.lignes ? ecritEtape(&ecrivains[1], seconde, l) : 0;
            ASSERT_EQ(premier, 0);
            ASSERT_EQ(second, 0);
        }
        ASSERT_EQ(fermeCsv(&ecrivains[1]), 0);
        ASSERT_EQ(fermeCsv(&ecrivains[0]), 0);
        EXPECT_TRUE(litFichier(chemins[0]) == seulePremiere) << "the first file is not the one written alone";
        EXPECT_TRUE(litFichier(chemins[1]) == seuleSeconde) << "the second file is not the one written alone";
        EXPECT_STREQ(tempsDerniereLigneCsv(&ecrivains[0]), "7499.75");
        EXPECT_STREQ(tempsDerniereLigneCsv(&ecrivains[1]), "4499.75");
        std::remove(chemins[0].c_str());
        std::remove(chemins[1].c_str());
    }
    EXPECT_EQ(nombreLignes(seulePremiere), premiere.lignes + 2);
    EXPECT_EQ(nombreLignes(seuleSeconde), seconde.lignes + 2);
}

// A file that cannot take more (here a size limit, as a full disk would) is cut back to its last
// whole row, which the one message names: it still reads as a table, every row complete. Rows
// of a few masses end many times in a buffer; rows of thousands span several buffers. The file
// and the message are the same whichever thread formats the rows.
TEST(EcritureCsv, UnFichierQuiNePeutPlusGrandirFinitSurUneLigneComplete)
{
    struct Cas
    {
        const char* nom;
        int masses;
        int lignes;
        rlim_t limite; // bytes
    };
    const Cas cas[] = {{"lignes courtes", 3, 200000, 300000}, {"lignes plus longues que le tampon", 6000, 40, 800000}};
    struct rlimit avant;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &avant), 0);
    const auto ancienGestionnaire = std::signal(SIGXFSZ, SIG_IGN); // EFBIG rather than the signal
    for (const Cas& c : cas)
    {
        std::string fichiers[std::size(redactions)];
        for (std::size_t k = 0; k < std::size(redactions); ++k)
        {
            SCOPED_TRACE(std::string(c.nom) + ", " + redactions[k].nom);
            const std::vector<double> valeurs(static_cast<std::size_t>(c.masses), 1.0 / 3.0);
            const DescriptionCsv d = description(c.masses, valeurs);
            const std::string chemin = cheminTemporaire("limite.csv");
            const struct rlimit limite{c.limite, avant.rlim_max};
            EcrivainCsv ecrivain;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
            ::testing::internal::CaptureStderr();
            ASSERT_EQ(ouvreCsv(&ecrivain, chemin.c_str(), redactions[k].redaction), 0);
            ASSERT_EQ(ecritEnteteCsv(&ecrivain, &d), 0);
            for (int l = 0; l < c.lignes && ecritLigneCsv(&ecrivain, 0.25 * l, valeurs.data(), valeurs.data(),
                                                          1, 2, 3, 4) == 0;
                 ++l)
            {
            }
            EXPECT_EQ(fermeCsv(&ecrivain), -1);
            const std::string message = ::testing::internal::GetCapturedStderr();
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &avant), 0);
            const std::string texte = litFichier(chemin);
            ASSERT_FALSE(texte.empty());
            EXPECT_EQ(texte.back(), '\n') << "the file ends on a whole line";
            const std::vector<std::vector<double>> lues = litLignes(texte);
            ASSERT_FALSE(lues.empty());
            for (const auto& ligne : lues)
                ASSERT_EQ(ligne.size(), static_cast<std::size_t>(2 * c.masses + 5));
            char dernier[32];
            std::snprintf(dernier, sizeof dernier, "%g", lues.back()[0]);
            EXPECT_EQ(message, "fil: cannot write " + chemin +
                                   ": File too large; it ends on the row of t = " + dernier + " s.\n");
            EXPECT_EQ(tempsDerniereLigneCsv(&ecrivain), std::string(dernier));
            fichiers[k] = texte;
            std::remove(chemin.c_str());
        }
        EXPECT_TRUE(fichiers[0] == fichiers[1]) << c.nom << ": the two ways cut the file at another row";
    }
    std::signal(SIGXFSZ, ancienGestionnaire);
}

// The reader of a pipe has gone: no message (the program ends as a pipeline's tools do), and the
// writer says so. SIGPIPE is ignored, as fil's entry ignores it.
TEST(EcritureCsv, UnTubeSansLecteurNeDitRien)
{
    const auto ancienGestionnaire = std::signal(SIGPIPE, SIG_IGN);
    const std::vector<double> zeros(2, 0.0);
    const DescriptionCsv d = description(2, zeros);
    for (const Redaction& r : redactions)
    {
        SCOPED_TRACE(r.nom);
        int tuyau[2];
        ASSERT_EQ(::pipe(tuyau), 0);
        ::close(tuyau[0]);
        const int sortie = ::dup(STDOUT_FILENO);
        std::fflush(stdout);
        ::dup2(tuyau[1], STDOUT_FILENO);
        EcrivainCsv ecrivain;
        ::testing::internal::CaptureStderr();
        const int ouverture = ouvreCsv(&ecrivain, "-", r.redaction);
        const int entete = ecritEnteteCsv(&ecrivain, &d);
        for (int l = 0; l < 20000 && ecritLigneCsv(&ecrivain, l, zeros.data(), zeros.data(), 0, 0, 0, 0) == 0;
             ++l)
        {
        }
        const int fermeture = fermeCsv(&ecrivain);
        const std::string message = ::testing::internal::GetCapturedStderr();
        ::dup2(sortie, STDOUT_FILENO);
        ::close(sortie);
        ::close(tuyau[1]);
        EXPECT_EQ(ouverture, 0);
        EXPECT_EQ(entete, 0);
        EXPECT_EQ(fermeture, -1);
        EXPECT_TRUE(lecteurCsvParti(&ecrivain));
        EXPECT_EQ(message, "");
    }
    std::signal(SIGPIPE, ancienGestionnaire);
}
