#include "OptionsPython.h"

#include "CarteOptions.h" // lisOptionsCarte: fil_carte's --help
#include "OptionsFil.h"   // lisOptions: fil's --help

#include <algorithm> // std::find
#include <cstdlib>   // std::free
#include <sstream>   // the help text read line by line

namespace py = pybind11;

namespace
{
// The options that --help lists, each as three lines:
//   "  --name VALUE"
//   "      what it sets."
//   "      Accepted: .... Default: ...."
// Lines of another form (the usage, the notes after the options, --help itself) are not options.
std::vector<OptionAide> lisAide(const std::string& aide)
{
    std::vector<OptionAide> table;
    std::istringstream lignes(aide);
    std::string ligne;
    const std::string retrait = "      ";
    const std::string acceptees = "Accepted: ";
    const std::string defaut = ". Default: ";
    while (std::getline(lignes, ligne))
    {
        if (ligne.rfind("  --", 0) == 0)
        {
            const std::size_t blanc = ligne.find(' ', 2);
            table.push_back(OptionAide{ligne.substr(2, blanc == std::string::npos ? std::string::npos : blanc - 2),
                                       blanc == std::string::npos ? "" : ligne.substr(blanc + 1), "", "", ""});
            continue;
        }
        if (table.empty() || ligne.rfind(retrait, 0) != 0)
            continue;
        OptionAide& o = table.back();
        std::string texte = ligne.substr(retrait.size());
        if (!texte.empty() && texte.back() == '.')
            texte.pop_back();
        const std::size_t milieu = texte.find(defaut);
        if (texte.rfind(acceptees, 0) == 0 && milieu != std::string::npos)
        {
            o.acceptees = texte.substr(acceptees.size(), milieu - acceptees.size());
            o.defaut = texte.substr(milieu + defaut.size());
        }
        else if (o.role.empty())
            o.role = texte;
    }
    // --help, --version and the like say nothing of a value: they are not options of a run.
    table.erase(std::remove_if(table.begin(), table.end(), [](const OptionAide& o) { return o.acceptees.empty(); }),
                table.end());
    return table;
}

template <typename Options, typename Lecteur>
std::string aideDe(const char* programme, Lecteur lecteur)
{
    Options options{};
    FluxTexte sortie, erreurs;
    const char* const arguments[] = {programme, "--help"};
    lecteur(2, arguments, &options, ouvreFluxTexte(&sortie), ouvreFluxTexte(&erreurs));
    fermeFluxTexte(&erreurs);
    return fermeFluxTexte(&sortie);
}

// A value as the option's text: a number in the shortest form that reads back as the same double
// (Python's own str), a string as it is, a sequence (a list, a tuple, an array) as its items
// joined by `separateur`. Anything else is written as str writes it, and the parser judges it.
std::string texteValeur(py::handle valeur, const char* separateur)
{
    const bool liste = !py::isinstance<py::str>(valeur) && py::isinstance<py::sequence>(valeur) &&
                       !(py::hasattr(valeur, "ndim") && valeur.attr("ndim").cast<int>() == 0);
    if (!liste)
        return py::str(valeur).cast<std::string>();
    std::string texte;
    for (py::handle element : valeur)
    {
        if (!texte.empty())
            texte += separateur;
        texte += py::str(element).cast<std::string>();
    }
    return texte;
}

// A pair of sizes is written as the option writes it ("W[xH]": 64x32), every other list with commas.
const char* separateurDe(const OptionAide& o)
{
    return o.valeur.find("[x") != std::string::npos ? "x" : ",";
}

const OptionAide* chercheMotCle(const std::string& cle, const std::vector<OptionAide>& table,
                                const std::vector<std::string>& exclues)
{
    for (const OptionAide& o : table)
        if (motCle(o.nom) == cle && !o.valeur.empty() &&
            std::find(exclues.begin(), exclues.end(), o.nom) == exclues.end())
            return &o;
    return nullptr;
}
} // namespace

const std::vector<OptionAide>& optionsFil()
{
    static const std::vector<OptionAide> table = lisAide(aideDe<OptionsFil>("fil", lisOptions));
    return table;
}

const std::vector<OptionAide>& optionsCarte()
{
    static const std::vector<OptionAide> table = lisAide(aideDe<OptionsCarte>("fil_carte", lisOptionsCarte));
    return table;
}

std::string motCle(const std::string& nom)
{
    std::string cle = nom.substr(2);
    std::replace(cle.begin(), cle.end(), '-', '_');
    return cle;
}

std::vector<std::string> ligneDeCommande(const py::kwargs& arguments, const std::vector<OptionAide>& table,
                                         const std::vector<std::string>& exclues, const char* fonction)
{
    std::vector<std::string> ligne;
    for (const auto& [cle, valeur] : arguments)
    {
        const std::string nom = cle.cast<std::string>();
        const OptionAide* o = chercheMotCle(nom, table, exclues);
        if (o == nullptr)
            throw py::type_error(std::string(fonction) + "() got an unexpected keyword argument '" + nom + "'");
        ligne.push_back(o->nom + "=" + texteValeur(valeur, separateurDe(*o)));
    }
    return ligne;
}

std::FILE* ouvreFluxTexte(FluxTexte* f)
{
    f->flux = ::open_memstream(&f->texte, &f->taille);
    if (f->flux == nullptr)
        throw std::bad_alloc();
    return f->flux;
}

std::string fermeFluxTexte(FluxTexte* f)
{
    std::fclose(f->flux);
    std::string texte(f->texte, f->taille);
    std::free(f->texte);
    *f = FluxTexte{};
    return texte;
}

std::vector<const char*> argv(const char* programme, const std::vector<std::string>& arguments)
{
    std::vector<const char*> v{programme};
    for (const std::string& a : arguments)
        v.push_back(a.c_str());
    v.push_back(nullptr);
    return v;
}

void refuse(const std::string& ligne)
{
    std::string texte = ligne;
    while (!texte.empty() && texte.back() == '\n')
        texte.pop_back();
    throw py::value_error(texte);
}

void avertit(const std::string& lignes)
{
    std::string texte = lignes;
    while (!texte.empty() && texte.back() == '\n')
        texte.pop_back();
    if (!texte.empty() && PyErr_WarnEx(PyExc_RuntimeWarning, texte.c_str(), 2) != 0)
        throw py::error_already_set();
}

namespace
{
// `texte` in lines of at most `largeur` characters, each after `retrait`, cut between words.
std::string coupeLignes(const std::string& texte, const std::string& retrait, std::size_t largeur)
{
    std::istringstream mots(texte);
    std::string mot, resultat, ligne;
    while (mots >> mot)
    {
        if (!ligne.empty() && retrait.size() + ligne.size() + 1 + mot.size() > largeur)
        {
            resultat += retrait + ligne + "\n";
            ligne.clear();
        }
        ligne += (ligne.empty() ? "" : " ") + mot;
    }
    return resultat + retrait + ligne + "\n";
}
} // namespace

std::string decritMotsCles(const std::vector<OptionAide>& table, const std::vector<std::string>& exclues)
{
    std::string texte;
    for (const OptionAide& o : table)
    {
        if (o.valeur.empty() || std::find(exclues.begin(), exclues.end(), o.nom) != exclues.end())
            continue;
        texte += motCle(o.nom) + " (" + o.nom + " " + o.valeur + ")\n" + coupeLignes(o.role + ".", "    ", 76) +
                 coupeLignes("Accepted: " + o.acceptees + ". Default: " + o.defaut + ".", "    ", 76);
    }
    return texte;
}
