'use strict';
// Saving a drawing as a picture: SVG, and PNG drawn from it.

// The buttons under a drawing that save its picture as SVG and PNG.
function picture_buttons(name, drawing) {
  const links = document.createElement('span');
  links.className = 'exports';
  const svg_text = () => {
    const copy = drawing.querySelector('svg').cloneNode(true);
    const whole = copy.dataset.whole ?? copy.getAttribute('viewBox');
    const [, , width, height] = whole.split(/[ ,]+/).map(Number);
    copy.setAttribute('viewBox', whole);
    copy.setAttribute('width', width + 'pt');
    copy.setAttribute('height', height + 'pt');
    copy.setAttribute('xmlns', 'http://www.w3.org/2000/svg');
    return new XMLSerializer().serializeToString(copy);
  };
  const button = (format, type, blob_of) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = type + '-export';
    b.textContent = format;
    b.setAttribute('aria-label', 'Save the drawing as ' + format);
    b.addEventListener('click', async () => save_file(await blob_of(svg_text()), name + '.' + type));
    return b;
  };
  links.append(button('SVG', 'svg', (text) => new Blob([text], { type: 'image/svg+xml' })), ' ',
    button('PNG', 'png', png_of_svg));
  return links;
}

// Saves a blob as a file named name, through a link clicked for the user.
function save_file(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// A PNG picture of an SVG text, at twice its size.
function png_of_svg(svg_text) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    const url = URL.createObjectURL(new Blob([svg_text], { type: 'image/svg+xml' }));
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = Math.max(1, image.naturalWidth * 2);
      canvas.height = Math.max(1, image.naturalHeight * 2);
      const context = canvas.getContext('2d');
      context.fillStyle = 'white';
      context.fillRect(0, 0, canvas.width, canvas.height);
      context.drawImage(image, 0, 0, canvas.width, canvas.height);
      URL.revokeObjectURL(url);
      canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('no PNG'))), 'image/png');
    };
    image.onerror = () => reject(new Error('the SVG could not be read'));
    image.src = url;
  });
}

