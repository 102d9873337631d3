#include "app/manual_form.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace pc {

namespace {

const char* const kManual = R"(POLYCONE

Polycone computes, exactly, the double description of a polyhedral cone in
R^4 or in R^3: its linearity space, its extreme rays, its facets (the
irredundant 1-forms), the incidences between them and, for a pointed cone
that spans R^4, its edges. Every number is an integer of any size.


THE INPUT

Choose the kind of input and the dimension in the File menu:

  Hyperplanes   1-forms (a0, a1, a2, a3). The cone is the set of points x
                where a0 x0 + a1 x1 + a2 x2 + a3 x3 >= 0 for every form.
  Rays          rays. The cone is the set of their non-negative
                combinations.
  Dirichlet     a bilinear form Q, a base point q, generating matrices and
                a maximal word length (1 to 10). Every word w of at most
                that many letters gives the 1-form Q (q - w q); the cone is
                where all of them are non-negative. An optional
                conjugating matrix C replaces each word w by C^-1 w C.

In R^3 every vector has three components and every matrix is 3 x 3.

Type or paste the numbers into the editors. Components are separated by
blanks, commas or semicolons; anything else between vectors (braces,
line breaks, words) is passed over, so lists printed by computer-algebra
software, such as {{1, 0, 0, 0}, {0, 1, -2, 3}}, are read as they are. A
long number may be broken by a backslash and a line break. The list ends
at the first incomplete vector. A matrix is the next rows, one vector per
row.

Press Draw to compute. While the computation runs the button reads Stop;
press it again to end the computation. Afterwards the editor shows the
irredundant input (and, for a cone in a proper subspace, the equations of
that subspace as pairs of opposite 1-forms), so pressing Draw again gives
the same cone.


THE RESULTS

View > Data Window lists every result: the dimensions of the linearity
space and of the span, the facets, the rays, which rays lie on which facet
and which facets contain which ray, and the edges. Numbers in the lists
count from 1. For Dirichlet data the rays are listed with their energy
r . (Q r).

A pointed cone that spans R^4 is cut by a hyperplane and drawn as a
polytope: its vertices are the extreme rays, its faces the facets. Any
other cone is described in the Data Window only.

View > Edges Graph draws the polytope's edges with the numbers of its
vertices and facets, as in the Data Window, when it has at most 50 facets
and 50 vertices.


THE MOUSE

  Right button, drag             rotate the polytope
  Ctrl + right button, drag      move it
  Shift + right button, drag     zoom
  Move without a button          the status bar shows the exact data of
                                 the facet under the mouse, or of the
                                 vertex or edge within 4 pixels, which is
                                 outlined in white

  Scales             stretch the drawing along each of its three axes
  Cut form changers  hold a button to tilt the cutting hyperplane;
                     "Speed" sets how fast it turns
  Ctrl+R             clear the drawing (a click on the drawing gives it
                     the keys)


PREFERENCES

  Sort before computation   process the input in lexicographic order
  Sort after computation    list the results in lexicographic order
  Show in Cube / Hide Cube  draw the polytope inside a translucent box
  Each Orbit Point Once     Dirichlet: visit the ball of radius "Word Length"
                            around the base point (with a conjugating matrix:
                            around the identity) breadth first, each point
                            once, instead of every word; the same cone, often
                            much sooner. The pane then shows how many
                            points (elements) the ball holds.


FILES

File > Open, Save and Save As read and write the input of the current
mode (never the results) in documents with the extension .t!k; Save As
proposes the document's name. A file dropped on the window is opened as
Open opens it.

Closing the program with input that was never saved or opened, or changed
since, asks "Save changes?": OK saves (Save As when the document has no
name yet) and closes, No closes without saving, Cancel keeps the window.
New and Open ask the same when the editors hold input that is not saved:
OK saves first, No lets the input go, Cancel keeps everything as it is.
New empties the editors in the current mode and forgets the file name;
Open replaces the editors' texts with the file's and clears the drawing.

File > Export Picture... saves the drawing as a PNG image, pixel for pixel
as the screen shows it. The Data Window's File > Save Report... saves the
report as a text file. Nothing is kept between runs.

Open also reads cdd's files: an H-representation (.ine) becomes the input
of the Hyperplanes mode, a V-representation (.ext) that of the Rays mode,
in R^4 or R^3 as the file's columns say (a polytope of R^3 is read as its
cone in R^4, with x0 >= 0). A file that is no cone of R^4 or R^3 is refused,
and the status bar says why. A maximize or minimize option of the file is
not solved here (the status bar says so); polycone-cli solves it. Such a
file is no document: Save then asks for a name. "polycone FILE" opens a
document or a cdd file at start.


KEYS

  Ctrl+N          New
  Ctrl+O          Open...
  Ctrl+S          Save
  Ctrl+Shift+S    Save As...
  Ctrl+P          Print polyhedron...
  Ctrl+Q          Quit
  Ctrl+R          clear the drawing (outside the editors)
  Alt + the underlined letter of a menu or of its item
)";

} // namespace

TManualForm::TManualForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("Manual");
    resize(620, 600);
    ManualText = new QPlainTextEdit(this);
    ManualText->setReadOnly(true);
    ManualText->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font("Monospace");
    font.setStyleHint(QFont::TypeWriter);
    ManualText->setFont(font);
    ManualText->setPlainText(kManual);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ManualText);
}

} // namespace pc
