"""Series that once blocked fil's plots or left them unreadable, fed straight to the page's plots
(Module.courbes, as the program feeds them) for the tests and for the benchmark, which times them.

Each case gives every value of a frame (energies, change, angle and angular velocity) from the
frame's index k, with one chain of 3 masses.
"""

# (name, JavaScript expression of k)
SERIES = [
    ("constant", "5"),
    ("a few ulps around a rod at rest", "-Math.PI / 2 + (k % 3) * 2.2e-16"),
    ("changes of 1e-13", "1e-13 * Math.sin(k)"),
    ("large and nearly constant", "-4e7 + 1e-3 * (k % 5)"),
    ("huge", "1e200 * (1 + k)"),
    ("from tiny to huge", "Math.pow(10, k * 6 - 300)"),
    ("NaN and infinities among numbers", "[NaN, Infinity, 1, -Infinity, 2][k % 5]"),
    ("zero", "0"),
]
IMAGES = 100


def trace_serie(page, expression):
    """Feeds IMAGES frames of one series to the page's plots and draws them all at once; returns
    {ms: the time the drawing took, etiquettes: each plot's axis labels, echelles: their ranges}."""
    return page.evalue(f"""(async () => {{
        const c = Module.courbes;
        c.annonce(1, 3, ['1'], [0]);
        for (let k = 0; k < {IMAGES}; k++) {{
            const v = {expression};
            c.tampon.set([k * 0.04, v, v, v, v, v, v]);
            c.image(1, 2);
        }}
        const graphiques = fil.courbes.graphiques;
        const debut = performance.now();
        for (const nom of Object.keys(graphiques)) {{
            const u = graphiques[nom];
            u.setData(u.data);
            u.redraw(false, true);
        }}
        await new Promise(r => setTimeout(r, 0));
        const ms = performance.now() - debut;
        const etiquettes = {{}};
        const echelles = {{}};
        for (const nom of Object.keys(graphiques)) {{
            const u = graphiques[nom];
            etiquettes[nom] = u.axes.map(a => (a._values || []).map(String));
            echelles[nom] = ['x', 'y'].map(s => [u.scales[s].min, u.scales[s].max]);
        }}
        return {{ms, etiquettes, echelles}};
    }})()""")
